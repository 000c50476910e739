// The per-platform binding of the standard streams: makes them ready for
// the dialogue. Each platform has its own file
// (standard_stream_setup_<platform>.cc); CMake compiles one of them.
#pragma once

namespace herdjudge {

// Standard input is read as bytes (the grader itself treats a carriage
// return before a line feed as part of the line end); standard output stays
// a text stream. A reply that cannot be written must not end the grader,
// so that the verdict is still written.
void prepareStandardStreams();

}  // namespace herdjudge
