// Standard input, output and error open before a program opens anything.
#pragma once

namespace platform {

// Opens the null device on each of the standard descriptors (0, 1, 2) that
// is closed, so that no file that the program opens later takes the number
// of one: a program started with its standard output closed would otherwise
// write its replies into the first file it opens. Call it first in main.
void ensureStandardDescriptors();

}  // namespace platform
