#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "standard_stream_setup.h"

namespace herdjudge {

// In text mode the runtime would drop carriage returns and stop at Ctrl-Z;
// the grader wants the bytes as sent.
void prepareStandardStreams() { _setmode(_fileno(stdin), _O_BINARY); }

}  // namespace herdjudge
