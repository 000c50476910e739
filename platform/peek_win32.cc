// Looking into a pipe on Windows: PeekNamedPipe copies the waiting bytes of
// a pipe, anonymous ones included, without taking them.
#include <algorithm>

#include "process_win32.h"

namespace platform {

bool peekBytes(Handle handle, void* buffer, std::size_t capacity, std::size_t& bytesCopied) {
  bytesCopied = 0;
  if (capacity == 0) return false;
  DWORD count = static_cast<DWORD>(std::min<std::size_t>(capacity, MAXDWORD));
  DWORD copied = 0;
  if (!PeekNamedPipe(native(handle), buffer, count, &copied, nullptr, nullptr)) {
    // Nothing left and every writer gone: the caller's next read fails.
    // Any other failure (not a pipe, among others) means no look here.
    return GetLastError() == ERROR_BROKEN_PIPE;
  }
  // The look does not wait: 0 may also mean that nothing has come yet. The
  // caller's blocking read then waits for the next byte.
  bytesCopied = copied;
  return true;
}

}  // namespace platform
