// The relay's honest end. While the relay waits for child 1's line, it
// watches child 2's output: once that has reached its end (every writer
// gone, nothing left unread in it), the relay closes its end of child 1's
// input, so that a child 1 that reads its input to the end sees the end and
// can finish. Child 2's lines that are still unread keep the input open:
// each reaches child 1 on its turn first. Nothing is read from either pipe
// by the watch, and the transcript does not change.
#pragma once

#include <memory>

#include "pipe_channel.h"
#include "process.h"

namespace relay {

class EndWatch final : public PipeChannel::WaitObserver {
 public:
  // Watches `output2`, child 2's output, on behalf of `input1`, child 1's
  // input, whose write end it closes; `child2` is the child that writes
  // `output2`. Attach it to child 1's output with observeWaits; it must
  // go before child 2 is ended.
  EndWatch(PipeChannel& output2, PipeChannel& input1, const platform::Process& child2);
  ~EndWatch() override;
  EndWatch(const EndWatch&) = delete;
  EndWatch& operator=(const EndWatch&) = delete;

  // On Linux, waits until child 1's output has bytes or its end, closing
  // child 1's input meanwhile when child 2's output ends. On Windows, where
  // anonymous pipes cannot be waited on, a thread of the watch waits for
  // child 2's process instead and closes child 1's input while the relay
  // waits for child 1's line.
  void beforeWait(platform::Handle readEnd) override;
  void afterWait() override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether the pipe read by `readEnd` has reached its end: every writer
// gone, nothing left unread.
bool pipeHasEnded(platform::Handle readEnd);

}  // namespace relay
