// Systems without a way to look into a pipe without taking its bytes: the
// reader falls back to one byte per read.
#include "process.h"

namespace platform {

bool peekBytes(Handle, void*, std::size_t, std::size_t& bytesCopied) {
  bytesCopied = 0;
  return false;
}

}  // namespace platform
