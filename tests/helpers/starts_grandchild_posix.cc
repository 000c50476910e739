// Starts a grandchild, which creates "grandchild.started" and then sleeps;
// both then sleep for a minute. Arguments: "session" makes the grandchild
// first move to a session of its own; "exits" makes the child end as soon
// as the grandchild has started, leaving it behind. (POSIX only.)
#include <unistd.h>

#include <cstring>
#include <fstream>

static void sleepLong() {
  for (int i = 0; i < 60; ++i) sleep(1);
}

static bool hasArgument(int argc, char** argv, const char* wanted) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], wanted) == 0) return true;
  }
  return false;
}

int main(int argc, char** argv) {
  int started[2];
  if (pipe(started) != 0) return 1;
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    if (hasArgument(argc, argv, "session")) setsid();
    std::ofstream("grandchild.started") << getpid() << '\n';
    (void)!write(started[1], "s", 1);
  } else if (hasArgument(argc, argv, "exits")) {
    char mark;
    close(started[1]);
    return read(started[0], &mark, 1) == 1 ? 0 : 1;
  }
  sleepLong();
}
