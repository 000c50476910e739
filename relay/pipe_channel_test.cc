#include "pipe_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e.h"

using relay::PipeChannel;

namespace {

struct LineCase {
  std::string name;
  std::string bytes;       // what the writer puts into the pipe before it ends
  std::vector<std::string> lines;  // the lines that readLine gives before false
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}


// The writer has gone before the reads, so the pipe is broken at its end:
// what follows the last LF is never a line.
class ReadLineFromPipeTest : public testing::TestWithParam<LineCase> {};

TEST_P(ReadLineFromPipeTest, GivesTheLinesThenFails) {
  PipeChannel channel;
  ASSERT_TRUE(channel.write(GetParam().bytes));
  channel.closeWrite();
  std::string line;
  for (const std::string& expected : GetParam().lines) {
    ASSERT_TRUE(channel.readLine(line, '\n'));
    EXPECT_EQ(line, expected);
  }
  EXPECT_FALSE(channel.readLine(line, '\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadLineFromPipeTest,
    testing::Values(LineCase{"TwoLines", "abc\nde\n", {"abc", "de"}},
                    LineCase{"LineFeedAlone", "\n", {""}},
                    LineCase{"CrInsideAndBeforeLf", "a\rb\r\n", {"ab"}},
                    LineCase{"CrLfAlone", "\r\n", {""}},
                    LineCase{"NulIsKept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
                    LineCase{"UnterminatedLastLineIsDropped", "abc", {}},
                    LineCase{"LineThenUnterminated", "x\nabc", {"x"}},
                    LineCase{"Empty", "", {}},
                    // Longer than one look into the pipe.
                    LineCase{"LongLine", std::string(10000, 'x') + "\nnext\n",
                             {std::string(10000, 'x'), "next"}},
                    LineCase{"LongLineWithCrs", repeat("ab\r", 3000) + "\n", {repeat("ab", 3000)}},
                    LineCase{"LongUnterminated", std::string(10000, 'x'), {}}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// A line of 1 MiB is taken whole (dropped CR bytes do not count); one byte
// more is no line, and the read fails without taking the rest in.
TEST(ReadLineTest, TakesLinesOfAtMostOneMebibyte) {
  PipeChannel channel;
  const std::string longest(PipeChannel::kMaxLineBytes, 'x');
  bool firstWritten = false;
  std::thread writer([&] {
    firstWritten = channel.write(longest + std::string(1000, '\r') + "\n");
    (void)channel.write(longest + "y" + "\n");  // the reader gives up before its end
    channel.closeWrite();
  });
  std::string line;
  EXPECT_TRUE(channel.readLine(line, '\n'));
  EXPECT_EQ(line, longest);
  EXPECT_FALSE(channel.readLine(line, '\n'));
  EXPECT_TRUE(line.empty());
  channel.closeRead();  // the writer's last write fails and it goes on
  writer.join();
  EXPECT_TRUE(firstWritten);
}

TEST(ReadLineTest, TakesNothingBeyondTheLine) {
  PipeChannel channel;
  ASSERT_TRUE(channel.write("one\ntwo\n"));
  std::string line;
  ASSERT_TRUE(channel.readLine(line, '\n'));
  // The second line is still in the pipe, untouched.
  channel.closeWrite();
  platform::Handle rest = channel.readHandle();
  char buffer[16];
  std::size_t count = 0;
  ASSERT_TRUE(platform::readBytes(rest, buffer, sizeof buffer, count));
  EXPECT_EQ(std::string(buffer, count), "two\n");
}

// A line whose end comes in a later write: the reader takes what is there,
// waits for the rest, and still takes nothing beyond the line.
TEST(ReadLineTest, WaitsForTheRestOfALine) {
  PipeChannel channel;
  ASSERT_TRUE(channel.write("fir"));
  bool restWritten = false;
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    restWritten = channel.write("st\nsecond\n");
  });
  std::string line;
  EXPECT_TRUE(channel.readLine(line, '\n'));
  writer.join();
  EXPECT_TRUE(restWritten);
  EXPECT_EQ(line, "first");
  channel.closeWrite();
  char buffer[16];
  std::size_t count = 0;
  ASSERT_TRUE(platform::readBytes(channel.readHandle(), buffer, sizeof buffer, count));
  EXPECT_EQ(std::string(buffer, count), "second\n");
}

TEST(ReadLineTest, OtherDelimiterKeepsCrBytes) {
  PipeChannel channel;
  ASSERT_TRUE(channel.write("a\rb;"));
  std::string line;
  ASSERT_TRUE(channel.readLine(line, ';'));
  EXPECT_EQ(line, "a\rb");
}

// A file reports its end as a successful read of no bytes, unlike a pipe
// whose writers have gone.
struct EndOfDataCase {
  std::string name;
  std::string content;
  std::vector<std::string> lines;
};

void PrintTo(const EndOfDataCase& c, std::ostream* os) { *os << c.name; }


class ReadLineAtEndOfDataTest : public testing::TestWithParam<EndOfDataCase> {};

TEST_P(ReadLineAtEndOfDataTest, CountsAnUnterminatedLastLine) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "data", GetParam().content);
  std::FILE* file = std::fopen((dir / "data").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  {
    // The channel reads through the file's descriptor and closes it.
    PipeChannel channel(fileno(file), platform::kNoHandle);
    std::string line;
    for (const std::string& expected : GetParam().lines) {
      ASSERT_TRUE(channel.readLine(line, '\n'));
      EXPECT_EQ(line, expected);
    }
    EXPECT_FALSE(channel.readLine(line, '\n'));
  }
  std::fclose(file);  // frees the stream; its descriptor is closed already
}

INSTANTIATE_TEST_SUITE_P(
    EndOfData, ReadLineAtEndOfDataTest,
    testing::Values(EndOfDataCase{"UnterminatedLineCounts", "abc", {"abc"}},
                    EndOfDataCase{"LineThenUnterminated", "x\nabc", {"x", "abc"}},
                    EndOfDataCase{"NothingGathered", "", {}},
                    EndOfDataCase{"OnlyCrBytes", "\r\r", {}}),
    [](const testing::TestParamInfo<EndOfDataCase>& info) { return info.param.name; });

TEST(WriteTest, EmptyTextSucceeds) {
  PipeChannel channel;
  EXPECT_TRUE(channel.write(""));
}

TEST(WriteTest, FailsWithoutReaderAndTheWriterLivesOn) {
  PipeChannel channel;
  channel.closeRead();
  EXPECT_FALSE(channel.write("lost\n"));
}

TEST(CloseTest, SecondCloseDoesNothing) {
  PipeChannel channel;
  channel.closeRead();
  channel.closeWrite();
  EXPECT_EQ(channel.readHandle(), platform::kNoHandle);
  EXPECT_EQ(channel.writeHandle(), platform::kNoHandle);
  // A stale descriptor number may be reused by now; a second close must not
  // touch it.
  PipeChannel other;
  channel.closeRead();
  channel.closeWrite();
  EXPECT_TRUE(other.write("still open\n"));
  std::string line;
  EXPECT_TRUE(other.readLine(line, '\n'));
}

}  // namespace
