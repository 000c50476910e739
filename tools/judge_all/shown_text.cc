/*
 * Escapes text for display one byte or sequence at a time. Printable ASCII passes as is. A
 * well-formed UTF-8 sequence passes whole unless its code point is a control or a bidirectional
 * mark, override or isolate. Every other byte becomes \x and two lowercase hex digits.
 */
#include "shown_text.h"

#include <cstdint>

namespace judgeall {
namespace {

// The high nibble comes first: byte 0x1b gives "\x1b".
void escapeByte(unsigned char byte, std::string& out) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

// The length of the well-formed UTF-8 sequence at `text[i]` that encodes a
// code point worth showing, or 0.
std::size_t showableSequence(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length;
  std::uint32_t point;
  // Starting at 0xc2 rules out overlong two-byte forms, and stopping at 0xf4 keeps the lead below
  // U+10FFFF's range. For example, "é" (c3 a9) gives length 2, with point (0x03 << 6) | 0x29 =
  // 0xe9.
  if (lead >= 0xc2 && lead <= 0xdf) length = 2, point = lead & 0x1f;
  else if (lead >= 0xe0 && lead <= 0xef) length = 3, point = lead & 0x0f;
  else if (lead >= 0xf0 && lead <= 0xf4) length = 4, point = lead & 0x07;
  else return 0;
  // A sequence cut off by the end of the text is not showable, so its lead byte is escaped.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return 0;
    point = point << 6 | (byte(i + k) & 0x3f);
  }
  const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
  const bool outOfRange = point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff);
  // point <= 0x9f here catches only C1 controls (0x80 to 0x9f), because a well-formed sequence
  // never encodes less than 0x80.
  const bool acts = point <= 0x9f || point == 0x61c || point == 0x200e || point == 0x200f ||
                    (point >= 0x202a && point <= 0x202e) || (point >= 0x2066 && point <= 0x2069);
  return overlong || outOfRange || acts ? 0 : length;
}

}  // namespace

std::string shownText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7f) {
      out += text[i++];
    } else if (const std::size_t length = byte >= 0x80 ? showableSequence(text, i) : 0) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      // A rejected lead byte is escaped alone. Its continuation bytes (0x80 to 0xbf) are never
      // leads, so each is escaped on a later pass.
      escapeByte(byte, out);
      ++i;
    }
  }
  return out;
}

}  // namespace judgeall
