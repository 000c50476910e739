// The honest end on Linux: the wait for child 1's bytes is a poll that also
// watches child 2's output for the hang-up that its last writer leaves.
#include <poll.h>

#include <cerrno>

#include "end_watch.h"

namespace relay {

struct EndWatch::State {
  PipeChannel& output2;
  PipeChannel& input1;
};

EndWatch::EndWatch(PipeChannel& output2, PipeChannel& input1, const platform::Process&)
    : state_(std::make_unique<State>(State{output2, input1})) {}

EndWatch::~EndWatch() = default;

void EndWatch::beforeWait(platform::Handle readEnd) {
  if (state_->input1.writeHandle() == platform::kNoHandle) return;
  // Child 2's output is asked for no event: a hang-up is reported anyway,
  // and bytes that wait in it are no reason to wake.
  pollfd watched[2] = {{static_cast<int>(readEnd), POLLIN, 0},
                       {static_cast<int>(state_->output2.readHandle()), 0, 0}};
  int ready;
  do {
    ready = poll(watched, 2, -1);
  } while (ready < 0 && errno == EINTR);
  // Bytes or the end on child 1's side, or a poll that fails: the blocking
  // read that follows waits or tells.
  if (ready <= 0 || watched[0].revents != 0) return;
  // Child 2's writers have gone. With lines of it still unread, its end
  // comes only after they are taken, and a later wait sees it.
  if (pipeHasEnded(state_->output2.readHandle())) state_->input1.closeWrite();
}

void EndWatch::afterWait() {}

}  // namespace relay
