/*
 * Wraps C streams as byte sources and text sinks; end of file and read errors both yield
 * kEndOfData.
 */
#include "stdio_streams.h"

namespace herdjudge {

int FileSource::next() {
  int c = std::getc(file_);
  return c == EOF ? kEndOfData : c;
}

bool FileSource::failed() const { return std::ferror(file_) != 0; }

void FileSink::write(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), file_);
}

// ferror also reports a write that failed before this flush.
bool FileSink::flush() { return std::fflush(file_) == 0 && std::ferror(file_) == 0; }

}  // namespace herdjudge
