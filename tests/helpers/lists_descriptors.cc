// Writes the numbers of its open descriptors on one line, then waits for a
// reply. (POSIX only.)
#include <dirent.h>

#include <cstdlib>
#include <iostream>
#include <set>
#include <string>

int main() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return 1;
  std::set<int> open;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    int fd = std::atoi(entry->d_name);
    if (fd != dirfd(dir)) open.insert(fd);
  }
  closedir(dir);
  std::string line;
  for (int fd : open) line += (line.empty() ? "" : " ") + std::to_string(fd);
  std::cout << line << '\n' << std::flush;
  std::getline(std::cin, line);
}
