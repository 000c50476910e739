// The interfaces that the grader reads and writes through, byte sources and
// text sinks, with their in-memory implementations, so that a whole run can
// be driven from memory as well as from the standard streams and files
// (stdio_streams.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace herdjudge {

inline constexpr int kEndOfData = -1;

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte as 0 to 255, or kEndOfData at the end or on a read error.
  virtual int next() = 0;
  // True when the source ended by an error rather than by its end.
  virtual bool failed() const { return false; }
};

class TextSink {
 public:
  virtual ~TextSink() = default;
  // Writes text in which "\n" stands for the sink's own line end.
  virtual void write(std::string_view text) = 0;
  // Pushes out what is buffered; false when anything written so far was lost.
  virtual bool flush() = 0;
};

class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string data) : data_(std::move(data)) {}
  int next() override {
    if (pos_ >= data_.size()) return kEndOfData;
    return static_cast<unsigned char>(data_[pos_++]);
  }
  std::size_t consumed() const { return pos_; }

 private:
  std::string data_;
  std::size_t pos_ = 0;
};

class StringSink : public TextSink {
 public:
  void write(std::string_view text) override { text_.append(text); }
  bool flush() override { return true; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace herdjudge
