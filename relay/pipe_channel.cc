#include "pipe_channel.h"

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
    return gatherLine(line, delimiter);
  } catch (const std::bad_alloc&) {
    // A line longer than memory allows cannot be passed on whole.
    line.clear();
    return false;
  }
}

bool PipeChannel::gatherLine(std::string& line, char delimiter) {
  for (;;) {
    char byte = 0;
    std::size_t count = 0;
    if (!platform::readBytes(readEnd_, &byte, 1, count)) return false;
    if (count == 0) return !line.empty();
    if (byte == delimiter) return true;
    if (delimiter == '\n' && byte == '\r') continue;
    line += byte;
  }
}

bool PipeChannel::write(const std::string& text) {
  return platform::writeBytes(writeEnd_, text.data(), text.size());
}

}  // namespace relay
