/*
 * Tests the report format shared by the supervisor and its reader: text built with record() and
 * cannotRunRecord() is read back by parse(). Parsed reports are checked for the started and
 * complete marks, the kept failure message, the contestant's end, the memory counts and how a
 * program that could not run is classified. Text that is not a record, or a record with a bad
 * value, becomes the failure message. A report with no end record counts as cut short.
 */
#include "sandbox_report.h"

#include <gtest/gtest.h>

namespace sandboxreport {
namespace {

TEST(SandboxReport, ReadsWhatTheWriterWrites) {
  // Records come in the order the supervisor writes them, with two peaks to show that a later peak
  // replaces an earlier one.
  const std::string text = record(kStarted) + record(kPeakKib, 1024) + record(kPeakKib, 5000) +
                           record(kKilled, "SIGSEGV (signal 11)") + record(kStderrBytes, 70000) +
                           record(kSupervisorCpuUs, 812) + record(kWatchdogScans, 3) + record(kWatchdogCpuUs, 90) + record(kEnd);
  const Report report = parse(text);
  EXPECT_TRUE(report.started);
  EXPECT_TRUE(report.complete);
  EXPECT_EQ(report.peakKib, 5000) << "the last peak counts";
  EXPECT_EQ(report.killedBy, "SIGSEGV (signal 11)");
  EXPECT_FALSE(report.exitStatus);
  EXPECT_EQ(report.stderrBytes, 70000);
  EXPECT_EQ(report.supervisorCpuUs, 812);
  EXPECT_EQ(report.watchdogScans, 3);
  EXPECT_EQ(report.watchdogCpuUs, 90);
  EXPECT_EQ(report.failure, "");
  EXPECT_FALSE(report.wentOverMemory());

  // A memory-limit record marks the run as over memory even though the contestant exited with
  // status 0.
  const Report over = parse(record(kStarted) + record(kMemoryLimitKib, 262144) + record(kExit, 0) + record(kEnd));
  EXPECT_TRUE(over.wentOverMemory());
  EXPECT_EQ(over.exitStatus, 0);
  EXPECT_FALSE(over.outputClosed);
  // The output-closed mark comes before the SIGPIPE end it may cause, as the supervisor writes it.
  EXPECT_TRUE(parse(record(kStarted) + record(kOutputClosed) + record(kKilled, "SIGPIPE (signal 13)")).outputClosed);
}

// A report cut short, or one with a tool's own message, says so; the
// first message is the one kept.
TEST(SandboxReport, KeepsTheFirstFailureAndKnowsACutShortReport) {
  struct Case { std::string text; bool started, complete; std::string failure; };
  // Cases cover empty text, a bare bwrap line taken whole as the failure, two errors keeping the
  // first, missing end records, CRLF line ends, non-numeric and negative values, and an error
  // record with no text.
  const Case cases[] = {
      {"", false, false, ""},
      {"bwrap: Can't mount proc on /newroot/proc: Operation not permitted\n", false, false,
       "bwrap: Can't mount proc on /newroot/proc: Operation not permitted"},
      {record(kError, "cannot mount the scratch folder: No space left on device") + record(kError, "second"), false,
       false, "cannot mount the scratch folder: No space left on device"},
      {record(kStarted) + record(kPeakKib, 10), true, false, ""},
      {"started\r\npeak-kib 10\r\nend\r\n", true, true, ""},
      {record(kStarted) + "peak-kib ten\n" + record(kEnd), true, true, "peak-kib ten"},
      {record(kStarted) + "peak-kib -5\n", true, false, "peak-kib -5"},
      {record(kStarted) + record(kError), true, false, "no reason given"},
      {record(kStarted) + "exit 3", true, false, ""},  // the last line without its line end
      // bwrap's status records: the supervisor's own statuses say nothing,
      // any other means that it was ended before its report was complete.
      {"{ \"child-pid\": 14434, \"mnt-namespace\": 4026532173 }\n" + record(kStarted) + record(kEnd) +
           "{ \"exit-code\": 0 }\n",
       true, true, ""},
      {record(kStarted) + record(kError, "cannot run the program x") + "{ \"exit-code\": 125 }\n", true, false,
       "cannot run the program x"},
      {record(kStarted) + "{ \"exit-code\": 137 }\n", true, false,
       "the sandbox ended before its report was complete: status 137"},
  };
  for (const Case& c : cases) {
    const Report report = parse(c.text);
    EXPECT_EQ(report.started, c.started) << c.text;
    EXPECT_EQ(report.complete, c.complete) << c.text;
    EXPECT_EQ(report.failure, c.failure) << c.text;
  }
}

// A program that could not run is reported through execFailure rather than as a sandbox failure.
TEST(SandboxReport, TellsTheKindOfAProgramThatCouldNotRun) {
  struct Case { std::string text; ExecFailure kind; std::string message; };
  // Writing kNone reads back as kOther, as does an unknown kind such as "vanished", so any
  // cannot-run record still counts as a failure.
  const Case cases[] = {
      {cannotRunRecord(ExecFailure::kMissing, "No such file or directory"), ExecFailure::kMissing,
       "No such file or directory"},
      {cannotRunRecord(ExecFailure::kFormat, "Exec format error"), ExecFailure::kFormat, "Exec format error"},
      {cannotRunRecord(ExecFailure::kPermission, "Permission denied"), ExecFailure::kPermission, "Permission denied"},
      {cannotRunRecord(ExecFailure::kNone, "Argument list too long"), ExecFailure::kOther, "Argument list too long"},
      // A kind of a later writer is some other failure, still a failure.
      {"cannot-run vanished It left\n", ExecFailure::kOther, "It left"},
      {"cannot-run\n", ExecFailure::kOther, ""},
      {record(kExit, 127), ExecFailure::kNone, ""},
  };
  for (const Case& c : cases) {
    // Each case sits between the started and end records, so only the exec failure differs from a
    // complete report.
    const Report report = parse(record(kStarted) + c.text + record(kEnd));
    EXPECT_EQ(report.execFailure, c.kind) << c.text;
    EXPECT_EQ(report.execFailureMessage, c.message) << c.text;
    EXPECT_EQ(report.failure, "") << c.text;
  }
}

TEST(SandboxReport, ARecordStaysOneLine) {
  // A line break inside a value becomes a space, so every record stays on one line.
  EXPECT_EQ(record(kError, "cannot run ./a\nb: No such file"), "error cannot run ./a b: No such file\n");
  // The CRLF inside the value must not let "started" be read as a record of its own.
  EXPECT_EQ(parse(record(kError, "x\r\nstarted")).started, false);
}

}  // namespace
}  // namespace sandboxreport
