/*
 * Tells whether a pipe has ended by peeking, which reads nothing.
 */
#include "end_watch.h"

namespace relay {

bool pipeHasEnded(platform::Handle readEnd) {
  char byte;
  std::size_t seen = 0;
  return platform::peekPipe(readEnd, &byte, 1, seen) == platform::PipeLook::End;
}

}  // namespace relay
