#include <signal.h>

#include "interrupt.h"

namespace judgeall {
namespace {

StopFlag* stopFlag = nullptr;

// Only a lock-free store: nothing else is safe in a signal handler. The
// handler is reset to the default action as it runs (SA_RESETHAND), so a
// second signal ends the program.
void onInterrupt(int) { stopFlag->store(true); }

}  // namespace

void stopOnInterrupt(StopFlag& stop) {
  static_assert(StopFlag::is_always_lock_free);
  stopFlag = &stop;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace judgeall
