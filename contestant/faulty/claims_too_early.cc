// Claims cow 1 before asking anything, while the whole herd is possible.
#include "play.h"

namespace contestant {

const char kProgramName[] = "claims_too_early";

void play(const Herd&, Referee& referee) { referee.claim(1); }

}  // namespace contestant
