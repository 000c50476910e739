#include "pipe_channel.h"

#include <cstring>
#include <new>

namespace relay {

PipeChannel::PipeChannel() {
  if (!platform::makePipe(readEnd_, writeEnd_)) throw CreateError();
}

PipeChannel::PipeChannel(platform::Handle readEnd, platform::Handle writeEnd)
    : readEnd_(readEnd), writeEnd_(writeEnd) {}

PipeChannel::~PipeChannel() {
  closeRead();
  closeWrite();
}

void PipeChannel::closeRead() {
  platform::closeHandle(readEnd_);
  readEnd_ = platform::kNoHandle;
}

void PipeChannel::closeWrite() {
  platform::closeHandle(writeEnd_);
  writeEnd_ = platform::kNoHandle;
}

bool PipeChannel::readLine(std::string& line, char delimiter) {
  line.clear();
  try {
    if (gatherLine(line, delimiter)) return true;
    line.clear();
    return false;
  } catch (const std::bad_alloc&) {
    // A line longer than memory allows cannot be passed on whole.
    line.clear();
    return false;
  }
}

namespace {

// Adds bytes to the line; with the delimiter LF every CR is dropped.
void appendBytes(std::string& line, const char* bytes, std::size_t count, char delimiter) {
  for (std::size_t i = 0; i < count; ++i) {
    if (delimiter == '\n' && bytes[i] == '\r') continue;
    line += bytes[i];
  }
}

}  // namespace

bool PipeChannel::gatherLine(std::string& line, char delimiter) {
  for (;;) {
    if (peekWorks_) {
      // Look at what is waiting, then take it through the delimiter and
      // not a byte further: the rest stays in the pipe for a later turn.
      char waiting[kPeekBytes];
      std::size_t seen = 0;
      peekWorks_ = platform::peekBytes(readEnd_, waiting, sizeof waiting, seen);
      if (peekWorks_ && seen > 0) {
        const void* end = std::memchr(waiting, delimiter, seen);
        std::size_t wanted = end ? static_cast<const char*>(end) - waiting + 1 : seen;
        char taken[kPeekBytes];
        std::size_t count = 0;
        if (!platform::readBytes(readEnd_, taken, wanted, count)) return false;
        if (count == 0) return !line.empty();
        bool ends = end != nullptr && count == wanted;
        appendBytes(line, taken, ends ? count - 1 : count, delimiter);
        if (line.size() > kMaxLineBytes) return false;
        if (ends) return true;
        continue;
      }
      // Nothing waiting (the writers gone, or where the look cannot wait,
      // nothing come yet), or no way to look: the blocking read below
      // waits for the next byte or tells which end this is.
    }
    char byte = 0;
    std::size_t count = 0;
    if (!platform::readBytes(readEnd_, &byte, 1, count)) return false;
    if (count == 0) return !line.empty();
    if (byte == delimiter) return true;
    if (delimiter == '\n' && byte == '\r') continue;
    if (line.size() == kMaxLineBytes) return false;
    line += byte;
  }
}

bool PipeChannel::write(const std::string& text) {
  return platform::writeBytes(writeEnd_, text.data(), text.size());
}

}  // namespace relay
