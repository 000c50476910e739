// Runs a CMS Communication manager and one contestant process as CMS does:
//   runs_cms_communication LIMIT_MS MANAGER INPUT_FILE -- CONTESTANT ARGS...
// Makes the two FIFOs in a fresh folder under the current one, starts the manager with their
// paths (user-to-manager first) and the input file on its standard input,
// and starts the contestant after opening its standard input (the
// manager-to-user FIFO) and then its standard output, as the sandbox does.
// The manager's standard output and error go to manager.out and manager.err
// in the current folder. Prints "manager: <end>" and "contestant: <end>".
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pair_runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc), manager, contestant;
  if (args.size() < 5) return 2;
  long long limit = std::stoll(args[0]);
  args.erase(args.begin());
  if (!pairrunner::splitAtDashes(args, manager, contestant) || manager.size() != 2) return 2;
  signal(SIGPIPE, SIG_IGN);
  char folder[] = "fifos-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 2;
  std::string base = std::filesystem::absolute(folder).string();
  std::string userToManager = base + "/u2m", managerToUser = base + "/m2u";
  if (mkfifo(userToManager.c_str(), 0600) != 0 || mkfifo(managerToUser.c_str(), 0600) != 0) return 2;

  int input = open(manager[1].c_str(), O_RDONLY);
  int out = open("manager.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = open("manager.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (input < 0 || out < 0 || err < 0) return 2;
  int m = pairrunner::start({manager[0], userToManager, managerToUser}, input, out, err);
  close(input);
  close(out);
  close(err);

  pid_t c = fork();
  if (c == 0) {
    // Standard input first, then standard output, each opened before the
    // contestant's program starts.
    int in = open(managerToUser.c_str(), O_RDONLY);
    int toManager = open(userToManager.c_str(), O_WRONLY);
    if (in < 0 || toManager < 0) _exit(126);
    dup2(in, 0);
    dup2(toManager, 1);
    close(in);
    close(toManager);
    signal(SIGPIPE, SIG_DFL);
    std::vector<char*> cargs;
    for (const std::string& arg : contestant) cargs.push_back(const_cast<char*>(arg.c_str()));
    cargs.push_back(nullptr);
    execv(cargs[0], cargs.data());
    _exit(127);
  }
  long long start = pairrunner::nowMs();
  std::string contestantEnd = pairrunner::await(c, start + limit);
  std::string managerEnd = pairrunner::await(m, pairrunner::nowMs() + limit);
  unlink(userToManager.c_str());
  unlink(managerToUser.c_str());
  rmdir(folder);
  std::printf("manager: %s\ncontestant: %s\n", managerEnd.c_str(), contestantEnd.c_str());
}
