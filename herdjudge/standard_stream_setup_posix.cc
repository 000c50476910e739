#include <csignal>

#include "standard_stream_setup.h"

namespace herdjudge {

// Input needs nothing: POSIX streams have no text mode. A contestant that
// has gone away would otherwise end the grader with SIGPIPE on its next
// reply; ignored, the write just fails and the dialogue runs to its end.
void prepareStandardStreams() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace herdjudge
