// Exit statuses that the kit's programs share.
#pragma once

namespace herdkit {

// A failure of the judging machinery itself (a pipe or a process that the
// system refuses, a verdict that cannot be written), told apart from every
// outcome of the program being judged. One line on standard error gives the cause.
inline constexpr int kExitJudgeFailure = 2;

}  // namespace herdkit
