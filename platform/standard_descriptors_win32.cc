#include <fcntl.h>
#include <io.h>

#include "standard_descriptors.h"

namespace platform {

// A program started without a standard handle has C descriptors 0 to 2
// without a handle behind them; each gets the null device.
void ensureStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) != -1) continue;
    const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened >= 0 && opened != fd) {
      _dup2(opened, fd);
      _close(opened);
    }
  }
}

}  // namespace platform
