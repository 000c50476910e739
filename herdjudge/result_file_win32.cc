#include <windows.h>

#include "result_file.h"

namespace herdjudge {

// A symbolic link or junction is a reparse point: it is not followed.
std::FILE* openResultFile(const char* name, std::string& why) {
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    why = "it is a symbolic link, which is not followed";
    return nullptr;
  }
  std::FILE* file = std::fopen(name, "w");
  if (file == nullptr) why = "it cannot be opened for writing";
  return file;
}

}  // namespace herdjudge
