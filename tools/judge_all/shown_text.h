// Text from a contestant, a transcript or a file name, made safe to show on
// a terminal and to put into a CSV or JSON report.
#pragma once

#include <string>
#include <string_view>

namespace judgeall {

// Keeps printable ASCII and well-formed UTF-8; writes every other byte as
// \xNN: control bytes (escape sequences among them), DEL, bytes that are no
// valid UTF-8, and the characters that a terminal acts on or that reorder
// what follows (C1 controls, bidirectional overrides and isolates). The
// result is valid UTF-8, and showing it again leaves it as it is.
std::string shownText(std::string_view text);

}  // namespace judgeall
