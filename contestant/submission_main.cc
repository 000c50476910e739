// The main of a contestant shipped in a contest-system package as a
// submission: it takes no arguments and reads the herd from standard input,
// where the package's validator sends it ahead of the dialogue.
#include "play.h"

int main() { return contestant::runContestant("-", contestant::kProgramName, contestant::play); }
