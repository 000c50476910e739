#include "report_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace judgeall {
namespace {

fs::path partOf(const fs::path& file) { return file.string() + ".part"; }

}  // namespace

std::string whyReportCannotBeWritten(const fs::path& file) {
  std::error_code error;
  if (fs::is_directory(file, error)) return "it is a folder";
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  if (!fs::is_directory(folder, error)) return "there is no folder " + folder.string();
  errno = 0;
  std::ofstream out(partOf(file), std::ios::binary | std::ios::app);
  const int openError = errno;
  if (!out) return openError ? std::strerror(openError) : "it cannot be made";
  out.close();
  fs::remove(partOf(file), error);
  return "";
}

bool writeReportFile(const fs::path& file, const ReportWriter& write) {
  const fs::path part = partOf(file);
  std::ofstream out(part, std::ios::binary);
  write(out, file.extension() == ".json");
  out.close();
  std::error_code error;
  if (out) fs::rename(part, file, error);
  if (!out || error) {
    // Nothing half-made stays, whichever step failed.
    std::error_code ignored;
    fs::remove(part, ignored);
    return false;
  }
  return true;
}

}  // namespace judgeall
