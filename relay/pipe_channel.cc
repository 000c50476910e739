#include "pipe_channel.h"

#include <cstring>
#include <new>

// The benchmark builds a relay that reads one byte per call with 0.
#ifndef HERDKIT_RELAY_LOOKS_INTO_PIPES
#define HERDKIT_RELAY_LOOKS_INTO_PIPES 1
#endif

namespace relay {

PipeChannel::PipeChannel() : looks_(HERDKIT_RELAY_LOOKS_INTO_PIPES) {
  if (!platform::makePipe(readEnd_, writeEnd_)) throw CreateError();
}

PipeChannel::PipeChannel(platform::Handle readEnd, platform::Handle writeEnd)
    : readEnd_(readEnd), looks_(HERDKIT_RELAY_LOOKS_INTO_PIPES), writeEnd_(writeEnd) {}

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

platform::PipeLook PipeChannel::lookWhenReady(char* buffer, std::size_t capacity, std::size_t& seen) {
  platform::PipeLook look = platform::PipeLook::Nothing;
  if (spin_.spin([&] {
        look = platform::peekPipe(readEnd_, buffer, capacity, seen);
        return look != platform::PipeLook::Nothing;
      })) {
    return look;
  }
  if (observer_ != nullptr) observer_->beforeWait(readEnd_);
  look = platform::peekPipeWaiting(readEnd_, buffer, capacity, seen);
  if (observer_ != nullptr) observer_->afterWait();
  return look;
}

bool PipeChannel::readByteWaiting(char& byte, std::size_t& count) {
  if (observer_ != nullptr) observer_->beforeWait(readEnd_);
  bool read = platform::readBytes(readEnd_, &byte, 1, count);
  if (observer_ != nullptr) observer_->afterWait();
  return read;
}

bool PipeChannel::gatherLine(std::string& line, char delimiter) {
  for (;;) {
    if (looks_) {
      // Look at what is waiting, then take it through the delimiter and
      // not a byte further: the rest stays in the pipe for a later turn.
      char waiting[kPeekBytes];
      std::size_t seen = 0;
      platform::PipeLook look = lookWhenReady(waiting, sizeof waiting, seen);
      if (look == platform::PipeLook::Bytes) {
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
      looks_ = look != platform::PipeLook::Refused;
      // The writers gone, or where the look cannot wait, nothing come yet,
      // or no way to look: the blocking read below waits for the next byte
      // or tells which end this is.
    }
    char byte = 0;
    std::size_t count = 0;
    if (!readByteWaiting(byte, count)) return false;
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
