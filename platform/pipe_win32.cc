// Pipes on Windows: anonymous pipes, read and written with blocking calls.
#include "process_win32.h"

#include <algorithm>

namespace platform {

bool makePipe(Handle& readEnd, Handle& writeEnd) {
  readEnd = kNoHandle;
  writeEnd = kNoHandle;
  // Both ends are made inheritable, so that either can become a child's
  // standard handle; startProcess names the ends that a child really gets
  // in an explicit inherit list, and no other end reaches it.
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.lpSecurityDescriptor = nullptr;
  attributes.bInheritHandle = TRUE;
  HANDLE readSide = nullptr;
  HANDLE writeSide = nullptr;
  if (!CreatePipe(&readSide, &writeSide, &attributes, 0)) return false;  // default buffer
  readEnd = wrap(readSide);
  writeEnd = wrap(writeSide);
  return true;
}

bool readBytes(Handle handle, void* buffer, std::size_t capacity, std::size_t& bytesRead) {
  bytesRead = 0;
  DWORD count = static_cast<DWORD>(std::min<std::size_t>(capacity, MAXDWORD));
  // A writer's zero-length WriteFile completes a pipe read with no bytes,
  // while the writer lives on and may send more: on a pipe that is no end of
  // data, and the read goes on. Only a broken pipe (every writer gone) ends
  // a pipe, and the read then fails. Other handles (a file at its end)
  // report their end of data as a zero-byte read.
  bool isPipe = GetFileType(native(handle)) == FILE_TYPE_PIPE;
  DWORD got = 0;
  do {
    if (!ReadFile(native(handle), buffer, count, &got, nullptr)) return false;
  } while (got == 0 && count > 0 && isPipe);
  bytesRead = got;
  return true;
}

bool writeBytes(Handle handle, const void* data, std::size_t size) {
  // A blocking pipe takes the whole buffer in this one call, waiting while
  // the pipe is full.
  DWORD count = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
  DWORD written = 0;
  return WriteFile(native(handle), data, count, &written, nullptr) != FALSE;
}

void closeHandle(Handle handle) {
  if (handle != kNoHandle) CloseHandle(native(handle));
}

}  // namespace platform
