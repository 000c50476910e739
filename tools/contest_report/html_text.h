// Text of the contest report, made safe for its pages and its JSON: every
// byte that a contestant could have chosen (names, transcripts, details,
// herd paths) is data, never markup or a file name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace contestreport {

// Appends `raw` as HTML text, fit for element content and quoted attribute
// values alike: first shown as judge-all shows text (control bytes, bytes
// that are no valid UTF-8 and the characters that reorder text as \xNN),
// then with & < > " ' as character references.
void appendHtml(std::string& out, std::string_view raw);
std::string html(std::string_view raw);

// Appends `raw` as a JSON string, quotes included, shown as above.
void appendJsonString(std::string& out, std::string_view raw);

// The file name of a page: a prefix of the kit's own (letters, digits,
// hyphens), then a hyphen and a readable hint of `name` made of lower-case
// ASCII letters and digits only, at most 24 of them, and ".html". The
// prefix keeps names apart, so the hint may lose anything.
std::string pageName(std::string_view prefix, std::string_view name);

// `number` with leading zeros to at least `width` digits.
std::string zeroPadded(std::size_t number, std::size_t width);

}  // namespace contestreport
