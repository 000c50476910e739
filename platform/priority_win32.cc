// Priorities on Windows: the high priority class.
#include "process_win32.h"

namespace platform {

void raiseOwnPriority() { SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS); }

void raisePriority(const Process& child) { SetPriorityClass(native(child.process), HIGH_PRIORITY_CLASS); }

}  // namespace platform
