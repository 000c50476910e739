// Starts a grandchild, which creates "grandchild.started" and then sleeps;
// both then sleep for a minute. With the argument "session" the grandchild
// first moves to a session of its own. (POSIX only.)
#include <unistd.h>

#include <cstring>
#include <fstream>

static void sleepLong() {
  for (int i = 0; i < 60; ++i) sleep(1);
}

int main(int argc, char** argv) {
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    if (argc > 1 && std::strcmp(argv[1], "session") == 0) setsid();
    std::ofstream("grandchild.started") << getpid() << '\n';
  }
  sleepLong();
}
