// Looking into a pipe on Windows: PeekNamedPipe copies the waiting bytes of
// a pipe, anonymous ones included, without taking them. It cannot wait.
#include <algorithm>

#include "process_win32.h"

namespace platform {

PipeLook peekPipe(Handle handle, void* buffer, std::size_t capacity, std::size_t& bytesCopied) {
  bytesCopied = 0;
  if (capacity == 0) return PipeLook::Refused;
  DWORD count = static_cast<DWORD>(std::min<std::size_t>(capacity, MAXDWORD));
  DWORD copied = 0;
  if (!PeekNamedPipe(native(handle), buffer, count, &copied, nullptr, nullptr)) {
    // A broken pipe: nothing left and every writer gone. Any other failure
    // (not a pipe, among others) means no look here.
    return GetLastError() == ERROR_BROKEN_PIPE ? PipeLook::End : PipeLook::Refused;
  }
  bytesCopied = copied;
  return copied > 0 ? PipeLook::Bytes : PipeLook::Nothing;
}

PipeLook peekPipeWaiting(Handle handle, void* buffer, std::size_t capacity, std::size_t& bytesCopied) {
  return peekPipe(handle, buffer, capacity, bytesCopied);
}

}  // namespace platform
