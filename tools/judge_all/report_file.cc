#include "report_file.h"

#include <fstream>

namespace fs = std::filesystem;

namespace judgeall {

bool writeReportFile(const Summary& summary, const fs::path& file) {
  const fs::path part = file.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary);
    if (file.extension() == ".json") writeJson(summary, out);
    else writeCsv(summary, out);
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(part, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(part, file, error);
  return !error;
}

}  // namespace judgeall
