// The byte sources and text sinks of stream_interfaces.h over C streams. A
// stream opened in text mode turns each "\n" into the platform's line end
// by itself. herdjudge makes its standard streams ready for them with
// standard_stream_setup.h.
#pragma once

#include <cstdio>

#include "stream_interfaces.h"

namespace herdjudge {

class FileSource : public ByteSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  int next() override;
  bool failed() const override;

 private:
  std::FILE* file_;
};

class FileSink : public TextSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  void write(std::string_view text) override;
  bool flush() override;

 private:
  std::FILE* file_;
};

}  // namespace herdjudge
