#include <windows.h>

#include "interrupt.h"

namespace judgeall {
namespace {

StopFlag* stopFlag = nullptr;

// Runs on a thread of its own that the system starts. The first Ctrl-C or
// Ctrl-Break sets the flag and is handled; a later one goes on to the
// default handler, which ends the program. Closing the console is left to
// the default handler too: the system ends the program soon after it
// whatever a handler does.
BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  return stopFlag->exchange(true) ? FALSE : TRUE;
}

}  // namespace

void stopOnInterrupt(StopFlag& stop) {
  stopFlag = &stop;
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

}  // namespace judgeall
