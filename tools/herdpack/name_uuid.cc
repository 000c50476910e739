/*
 * Makes version 5 UUIDs. The namespace's text is parsed into its 16 bytes, the name is appended,
 * and SHA-1 hashes the whole. The first 16 bytes of the digest, with the version and variant bits
 * set, are written as lowercase hex in 8-4-4-4-12 groups. The SHA-1 works on the whole message in
 * memory: it pads the message and runs one compression per 64-byte block.
 */
#include "name_uuid.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace herdpack {
namespace {

using Digest = std::array<std::uint8_t, 20>;

// bits must be 1 to 31, since a shift by 32 is undefined; the callers pass only 1, 5 and 30.
std::uint32_t rotateLeft(std::uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

void sha1Block(std::array<std::uint32_t, 5>& state, const std::uint8_t* block) {
  std::uint32_t w[80];
  for (int i = 0; i < 16; ++i) {
    // Each 32-bit word is read big-endian from four bytes.
    w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
           std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
  }
  for (int i = 16; i < 80; ++i) w[i] = rotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int i = 0; i < 80; ++i) {
    std::uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d), k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d, k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d, k = 0xCA62C1D6;
    }
    std::uint32_t next = rotateLeft(a, 5) + f + e + k + w[i];
    e = d, d = c, c = rotateLeft(b, 30), b = a, a = next;
  }
  // The block's result is added into the running state word by word, modulo 2^32.
  state[0] += a, state[1] += b, state[2] += c, state[3] += d, state[4] += e;
}

Digest sha1(const std::string& message) {
  std::array<std::uint32_t, 5> state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  // The message, a 1 bit, zeros up to 8 bytes short of a whole block, and
  // the message's length in bits.
  std::string padded = message + '\x80';
  while (padded.size() % 64 != 56) padded += '\0';
  // The length follows as 8 big-endian bytes. With the 0x80 added, 55 bytes reach 56 at once and
  // fit one block, while 56 bytes need 63 zeros to reach 120 and take two blocks.
  std::uint64_t bits = static_cast<std::uint64_t>(message.size()) * 8;
  for (int shift = 56; shift >= 0; shift -= 8) padded += static_cast<char>((bits >> shift) & 0xFF);
  for (std::size_t at = 0; at < padded.size(); at += 64)
    sha1Block(state, reinterpret_cast<const std::uint8_t*>(padded.data() + at));
  Digest digest;
  // Digest byte i is taken from state word i / 4, most significant byte first.
  for (int i = 0; i < 20; ++i) digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The dashes sit after 8, 4, 4 and 4 hex digits.
bool isDashPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

// The 16 bytes of a UUID in text form.
std::string uuidBytes(const std::string& text) {
  if (text.size() != 36) throw std::invalid_argument("not a UUID: " + text);
  std::string bytes;
  // i moves by one over a dash and by two over each pair of hex digits, which make one byte.
  for (std::size_t i = 0; i < text.size();) {
    if (isDashPosition(i)) {
      if (text[i++] != '-') throw std::invalid_argument("not a UUID: " + text);
      continue;
    }
    int high = hexValue(text[i]), low = hexValue(text[i + 1]);
    if (high < 0 || low < 0 || isDashPosition(i + 1)) throw std::invalid_argument("not a UUID: " + text);
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return bytes;
}

}  // namespace

std::string nameBasedUuid(const std::string& nameSpace, const std::string& name) {
  Digest digest = sha1(uuidBytes(nameSpace) + name);
  // The high four bits become 5 and the low four are kept.
  digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0F) | 0x50);  // version 5
  // The top two bits become 10.
  digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3F) | 0x80);  // the RFC's variant
  const char hex[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits; the digest's last 4
    // bytes are not used.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 0x0F];
  }
  return text;
}

}  // namespace herdpack
