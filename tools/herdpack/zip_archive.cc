// The zip format (PKWARE APPNOTE): a local header and the data of each
// file, then a central directory that lists them, then its end record.
#include <array>
#include <cstdint>

#include "package.h"

namespace herdpack {
namespace {

std::uint32_t crc32(const std::string& data) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

constexpr std::uint32_t kVersionNeeded = 20;           // 2.0
constexpr std::uint32_t kMadeByUnix = (3u << 8) | 20;  // so that the mode bits count
constexpr std::uint32_t kDosTime = 0;                  // 00:00:00
constexpr std::uint32_t kDosDate = (0u << 9) | (1u << 5) | 1u;  // 1980-01-01
constexpr std::uint32_t kUtf8Names = 1u << 11;

// What the local header and the central directory entry share.
void putCommon(std::string& out, const PackageFile& file, std::uint32_t crc) {
  put16(out, kVersionNeeded);
  put16(out, kUtf8Names);
  put16(out, 0);  // stored
  put16(out, kDosTime);
  put16(out, kDosDate);
  put32(out, crc);
  put32(out, static_cast<std::uint32_t>(file.content.size()));
  put32(out, static_cast<std::uint32_t>(file.content.size()));
  put16(out, static_cast<std::uint32_t>(file.path.size()));
  put16(out, 0);  // no extra field
}

}  // namespace

std::string zipArchive(const Package& package) {
  std::string out, directory;
  for (const PackageFile& file : package) {
    std::uint32_t crc = crc32(file.content);
    std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    put32(out, 0x04034b50);
    putCommon(out, file, crc);
    out += file.path + file.content;

    put32(directory, 0x02014b50);
    put16(directory, kMadeByUnix);
    putCommon(directory, file, crc);
    put16(directory, 0);  // no comment
    put16(directory, 0);  // disk 0
    put16(directory, 0);  // no internal attributes
    std::uint32_t mode = 0100000 | (file.executable ? 0755 : 0644);  // a regular file
    put32(directory, mode << 16);
    put32(directory, offset);
    directory += file.path;
  }
  std::uint32_t directoryOffset = static_cast<std::uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(package.size()));
  put16(out, static_cast<std::uint32_t>(package.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directoryOffset);
  put16(out, 0);  // no comment
  return out;
}

}  // namespace herdpack
