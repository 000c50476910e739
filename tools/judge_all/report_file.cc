/*
 * Writes a Summary as JSON or CSV, chosen by the file's extension, into a ".part" file beside the
 * target. It renames that file into place only when every write succeeded, and removes it after
 * any failure.
 */
#include "report_file.h"

#include <fstream>

namespace fs = std::filesystem;

namespace judgeall {

bool writeReportFile(const Summary& summary, const fs::path& file) {
  const fs::path part = file.string() + ".part";
  std::ofstream out(part, std::ios::binary);
  if (file.extension() == ".json") writeJson(summary, out);
  else writeCsv(summary, out);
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
