// One anonymous pipe of the relay: a read end and a write end, each of
// which can be closed on its own, with blocking line reading and writing.
#pragma once

#include <stdexcept>
#include <string>

#include "look_spin.h"
#include "process.h"

namespace relay {

class PipeChannel {
 public:
  // Told when readLine is about to wait for bytes that have not come, and
  // when the wait is over; the relay watches the other child meanwhile.
  class WaitObserver {
   public:
    virtual ~WaitObserver() = default;
    // Before a wait for bytes on `readEnd`. It may itself wait until bytes
    // or the end come there.
    virtual void beforeWait(platform::Handle readEnd) = 0;
    virtual void afterWait() = 0;
  };

  // Thrown when the system cannot make the pipe.
  struct CreateError : std::runtime_error {
    CreateError() : std::runtime_error("a pipe cannot be made") {}
  };

  // Makes the pipe with the system's default buffer.
  PipeChannel();
  // Takes over two ends that are already open; either may be kNoHandle.
  PipeChannel(platform::Handle readEnd, platform::Handle writeEnd);
  // Closes the read end, then the write end, whichever is still open.
  ~PipeChannel();

  PipeChannel(const PipeChannel&) = delete;
  PipeChannel& operator=(const PipeChannel&) = delete;

  // The current ends; kNoHandle once closed.
  platform::Handle readHandle() const { return readEnd_; }
  platform::Handle writeHandle() const { return writeEnd_; }

  // Close an end if it is open; a second call does nothing.
  void closeRead();
  void closeWrite();

  // Reads one line up to `delimiter` and takes nothing after it from the
  // pipe: where the system can look into the pipe, the waiting bytes are
  // looked at and exactly the line is read; elsewhere one byte per read.
  // Before it blocks for bytes that have not come, it looks again without
  // waiting for a while (LookSpin), and its WaitObserver, if any, is told.
  // The delimiter is not stored. With the delimiter LF every CR byte is
  // dropped, wherever it stands. Returns
  // true for a line; for an end of data reported as a zero-byte read, true
  // only if something was gathered. Returns false when a read fails (a
  // broken pipe among others), when the line grows beyond kMaxLineBytes
  // (what the child sends then is no line of the dialogue, and the relay's
  // memory stays small whatever it sends) or when memory for the line runs
  // out; `line` then holds no line.
  [[nodiscard]] bool readLine(std::string& line, char delimiter);

  // The longest line taken, without its delimiter and dropped CR bytes.
  static constexpr std::size_t kMaxLineBytes = 1 << 20;

  // Writes the whole text in one call; true if the call succeeded.
  [[nodiscard]] bool write(const std::string& text);

  // Sets (or, with null, clears) the observer of readLine's waits.
  void observeWaits(WaitObserver* observer) { observer_ = observer; }

 private:
  [[nodiscard]] bool gatherLine(std::string& line, char delimiter);
  // Looks at what waits in the pipe, after the spin waiting for it where
  // the system can.
  [[nodiscard]] platform::PipeLook lookWhenReady(char* buffer, std::size_t capacity, std::size_t& seen);
  // Reads one byte, blocking, as the wait that the observer is told of.
  [[nodiscard]] bool readByteWaiting(char& byte, std::size_t& count);

  // Bytes looked at, and at most taken, per read.
  static constexpr std::size_t kPeekBytes = 4096;

  platform::Handle readEnd_ = platform::kNoHandle;
  bool looks_;  // cleared when the system cannot look into the pipe
  LookSpin spin_;
  WaitObserver* observer_ = nullptr;
  platform::Handle writeEnd_ = platform::kNoHandle;
};

}  // namespace relay
