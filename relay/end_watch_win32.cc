// The honest end on Windows, where anonymous pipes cannot be waited on: a
// thread of the watch waits for child 2's process to end, then looks every
// few milliseconds whether child 2's output has reached its end, and closes
// child 1's input once it has, while the relay waits for child 1's line.
// The relay's thread then blocks in a read of child 1's output and touches
// neither child 1's input nor child 2's output; a lock guards the handshake.
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "end_watch.h"
#include "process_win32.h"

namespace relay {
namespace {

// How often the watch looks again after child 2's process has ended: a
// process of its own that still holds its output, or the system's own
// closing of the process's handles, may keep that output open a while.
constexpr auto kLookAgain = std::chrono::milliseconds(5);

}  // namespace

struct EndWatch::State {
  State(PipeChannel& output2, PipeChannel& input1, HANDLE child2)
      : output2(output2), input1(input1), child2(child2) {}

  PipeChannel& output2;
  PipeChannel& input1;
  HANDLE child2;
  HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::mutex lock;
  std::condition_variable stopped;
  bool waiting = false;  // the relay waits for child 1's bytes
  bool stopping = false;
  std::thread watcher;

  // Runs in the watch's thread.
  void watch() {
    HANDLE events[2] = {child2, stop};
    if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) return;
    std::unique_lock<std::mutex> held(lock);
    while (!stopping && input1.writeHandle() != platform::kNoHandle) {
      if (waiting && pipeHasEnded(output2.readHandle())) input1.closeWrite();
      stopped.wait_for(held, kLookAgain);
    }
  }
};

EndWatch::EndWatch(PipeChannel& output2, PipeChannel& input1, const platform::Process& child2)
    : state_(std::make_unique<State>(output2, input1, platform::native(child2.process))) {
  // Without its event or its thread the watch does nothing: the relay
  // then waits as it did without it.
  if (state_->stop == nullptr) return;
  try {
    state_->watcher = std::thread([this] { state_->watch(); });
  } catch (const std::system_error&) {
  }
}

EndWatch::~EndWatch() {
  {
    std::lock_guard<std::mutex> held(state_->lock);
    state_->stopping = true;
  }
  state_->stopped.notify_all();
  if (state_->stop != nullptr) SetEvent(state_->stop);
  if (state_->watcher.joinable()) state_->watcher.join();
  if (state_->stop != nullptr) CloseHandle(state_->stop);
}

void EndWatch::beforeWait(platform::Handle) {
  std::lock_guard<std::mutex> held(state_->lock);
  state_->waiting = true;
}

void EndWatch::afterWait() {
  std::lock_guard<std::mutex> held(state_->lock);
  state_->waiting = false;
}

}  // namespace relay
