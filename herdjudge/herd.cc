/*
 * Reads a herd from a byte source as white-space separated tokens (a cow count, an attribute
 * count, then one value word per cow and attribute in cow-major order) and stops at the first
 * fault with a message that names the place. readHerd chains readCount, readValues and
 * findAlikeCows with &&, so each step runs only when every earlier one succeeded. buildAnswerMasks
 * turns the checked values into cow sets per attribute and value subset. herdAnnouncement writes
 * the herd back as single letters, and printable escapes bytes for quoting tokens in diagnostics.
 */
#include "herd.h"

#include <cstdio>

namespace herdjudge {
namespace {

// Any byte value other than these six, including bytes above 127, becomes part of a token.
bool isWhiteSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the next token, at most `limit` + 1 bytes of it (enough to tell that
// it is too long). Returns false at the end of the file.
bool readToken(ByteSource& file, std::size_t limit, std::string& token) {
  token.clear();
  int c = file.next();
  while (isWhiteSpace(c)) c = file.next();
  // End of data met before any token byte means no token at all, which callers report as the file
  // ending early.
  if (c == kEndOfData) return false;
  while (c != kEndOfData && !isWhiteSpace(c)) {
    token.push_back(static_cast<char>(c));
    // The limit + 1st byte is kept so that callers can see the token was too long; the rest of
    // that word stays unread. With limit 3, "XYZWV" yields "XYZW".
    if (token.size() > limit) break;
    c = file.next();
  }
  return true;
}

// A decimal integer with an optional sign, the whole token, within [lo, hi].
bool parseCount(const std::string& token, int lo, int hi, int& value) {
  // readToken only returns true with at least one byte, so token[0] exists.
  std::size_t i = (token[0] == '+' || token[0] == '-') ? 1 : 0;
  // A lone sign such as "-" is not a number.
  if (i == token.size()) return false;
  long long n = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
    n = n * 10 + (token[i] - '0');
    // Clamping keeps a 21-digit token from overflowing n; 1000000 lies beyond every bound used
    // here, so "99999999999999999999" is still rejected.
    if (n > 1000000) n = 1000000;  // far out of range either way
  }
  if (token[0] == '-') n = -n;
  if (n < lo || n > hi) return false;
  value = static_cast<int>(n);
  return true;
}

std::string quoted(const std::string& token) { return "\"" + printable(token) + "\""; }

// A token long enough to be neither a count nor a value.
constexpr std::size_t kCountTokenLimit = 20;
// A word of exactly four bytes already proves the value too long, so value words are read up to
// four bytes.
constexpr std::size_t kValueWordLimit = 3;

bool readCount(ByteSource& file, const char* name, int lo, int hi, int& value,
               std::string& error) {
  std::string token;
  // Up to 21 bytes are read, so a 20-digit count is quoted whole in the message.
  if (!readToken(file, kCountTokenLimit, token)) {
    error = std::string("the file ends before the ") + name;
    return false;
  }
  if (!parseCount(token, lo, hi, value)) {
    error = std::string("the ") + name + " must be a whole number from " + std::to_string(lo) +
            " to " + std::to_string(hi) + ", found " + quoted(token);
    return false;
  }
  return true;
}

// Indexes are zero-based, messages one-based: cow 0, attribute 1 gives "cow 1, attribute 2".
std::string valuePlace(int cow, int attribute) {
  return "cow " + std::to_string(cow + 1) + ", attribute " + std::to_string(attribute + 1);
}

bool readValues(ByteSource& file, Herd& herd, std::string& error) {
  std::string word;
  for (int cow = 0; cow < herd.cowCount; ++cow) {
    for (int attribute = 0; attribute < herd.attributeCount; ++attribute) {
      if (!readToken(file, kValueWordLimit, word)) {
        error = "the file ends before the value of " + valuePlace(cow, attribute);
        return false;
      }
      // Only readToken's break at the limit gives a longer word; the quote shows its first four
      // bytes, hence the "...".
      if (word.size() > kValueWordLimit) {
        error = valuePlace(cow, attribute) + ": value " + quoted(word) +
                "... is longer than three characters";
        return false;
      }
      // Only the first byte decides the value, so "Xa" reads as X, and a lower-case "x" is
      // rejected.
      if (word[0] != 'X' && word[0] != 'Y' && word[0] != 'Z') {
        error = valuePlace(cow, attribute) + ": value " + quoted(word) +
                " does not begin with X, Y or Z";
        return false;
      }
      // X becomes 0, Y becomes 1 and Z becomes 2.
      herd.values[cow][attribute] = word[0] - 'X';
    }
  }
  return true;
}

// Two cows alike in every attribute could never be told apart, and the
// search would meet a set that no question splits in the middle of a run.
bool findAlikeCows(const Herd& herd, std::string& error) {
  for (int first = 0; first < herd.cowCount; ++first) {
    for (int second = first + 1; second < herd.cowCount; ++second) {
      bool alike = true;
      for (int a = 0; a < herd.attributeCount && alike; ++a)
        alike = herd.values[first][a] == herd.values[second][a];
      if (alike) {
        error = "cows " + std::to_string(first + 1) + " and " + std::to_string(second + 1) +
                " are alike in every attribute";
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// Tokens after the last value are never read.
HerdReading readHerd(ByteSource& file) {
  HerdReading result;
  Herd& herd = result.herd;
  bool ok = readCount(file, "cow count", kMinCows, maxCows, herd.cowCount, result.error) &&
            readCount(file, "attribute count", 1, maxAttributes, herd.attributeCount,
                      result.error) &&
            readValues(file, herd, result.error) && !findAlikeCows(herd, result.error);
  // A read failure replaces whatever message the steps set, so a failing file is not reported as
  // ending early or holding a bad token.
  if (!ok && file.failed()) result.error = "the file cannot be read";
  result.ok = ok;
  return result;
}

// Subset bits are X = 1, Y = 2, Z = 4. For attribute values X, X, Y, Y, subset 1 gives cows 0 and
// 1, subset 3 gives all four, and subsets 0 and 4 stay empty.
AnswerMaskTable buildAnswerMasks(const Herd& herd) {
  // Value-initialised, so rows from attributeCount on and subset 0 stay empty.
  AnswerMaskTable masks{};
  for (int a = 0; a < herd.attributeCount; ++a) {
    for (int s = 0; s < 8; ++s) {
      for (int k = 0; k < herd.cowCount; ++k) {
        if (s & (1 << herd.values[k][a])) masks[a][s] = masks[a][s] | singleCow(k);
      }
    }
  }
  return masks;
}

std::string printable(const std::string& text, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Backslash and quote are escaped too, so a quoted token cannot be mistaken for the quotes
    // around it. Byte 1 becomes "\x01"; the limit counts input bytes, not output.
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string herdAnnouncement(const Herd& herd) {
  std::string text = std::to_string(herd.cowCount) + " " + std::to_string(herd.attributeCount) + "\n";
  for (int cow = 0; cow < herd.cowCount; ++cow) {
    for (int a = 0; a < herd.attributeCount; ++a) {
      // Blanks go only between values, never at the end of a line.
      text += a == 0 ? "" : " ";
      text += static_cast<char>('X' + herd.values[cow][a]);
    }
    text += "\n";
  }
  return text;
}

}  // namespace herdjudge
