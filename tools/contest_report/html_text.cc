/*
 * Turns raw text into HTML text or a JSON string, in both cases after passing it through
 * judgeall::shownText, and builds page file names and zero-padded numbers. Escaping runs after
 * shownText, so the backslash sequences that shownText writes are escaped like any other text.
 */
#include "html_text.h"

#include "shown_text.h"

namespace contestreport {

// Because '&' is escaped too, a reference the contestant typed stays literal: "&lt;" becomes
// "&amp;lt;".
void appendHtml(std::string& out, std::string_view raw) {
  for (char c : judgeall::shownText(raw)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
}

std::string html(std::string_view raw) {
  std::string out;
  appendHtml(out, raw);
  return out;
}

// The backslash from shownText is escaped as well: a newline becomes \x0a, which is written as
// \\x0a.
void appendJsonString(std::string& out, std::string_view raw) {
  // Shown text holds no control byte; only the quote and the backslash
  // need escaping in JSON.
  out += '"';
  for (char c : judgeall::shownText(raw)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

// Any character other than an ASCII letter or digit becomes one hyphen, leading ones are never
// added, and upper case is lowered. For example, "..\..\windows\win.ini" gives "windows-win-ini",
// and each byte of a UTF-8 letter such as Ü counts as a separator.
std::string pageName(std::string_view prefix, std::string_view name) {
  constexpr std::size_t kMaxHint = 24;
  std::string hint;
  for (char c : name) {
    // The cap is checked before each character is added, so the hint holds at most 24 characters,
    // or 23 once a trailing hyphen is trimmed.
    if (hint.size() == kMaxHint) break;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (letter) hint += c;
    else if (c >= 'A' && c <= 'Z') hint += static_cast<char>(c - 'A' + 'a');
    else if (!hint.empty() && hint.back() != '-') hint += '-';
  }
  while (!hint.empty() && hint.back() == '-') hint.pop_back();
  // A name with no letters or digits at all, such as "....", gives the prefix alone: "s001.html".
  return std::string(prefix) + (hint.empty() ? "" : "-" + hint) + ".html";
}

// Numbers longer than `width` are kept whole, not cut: 1234 at width 3 stays "1234".
std::string zeroPadded(std::size_t number, std::size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace contestreport
