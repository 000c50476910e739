// Writes "hel", makes a write of zero bytes, and writes "lo" and a line
// feed; after the reply line, makes another write of zero bytes before
// "bye" and a line feed. Each empty write is followed by a pause, so that
// the reader is waiting in a read when it comes. A write of zero bytes is
// no end of this program's output.
#include <windows.h>

#include <iostream>
#include <string>

namespace {

void send(const std::string& bytes) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
            &written, nullptr);
}

void sendNothingThenWait() {
  send("");
  Sleep(300);
}

}  // namespace

int main() {
  send("hel");
  sendNothingThenWait();
  send("lo\n");
  std::string reply;
  if (!std::getline(std::cin, reply)) return 1;
  sendNothingThenWait();
  send("bye\n");
  std::getline(std::cin, reply);
  return 0;
}
