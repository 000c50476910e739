// Reads lines with the relay's own pipe channel from a pipe whose writer
// sends zero-length messages between the bytes "h", "i" and a line feed,
// then one more zero-length message, and then goes. It prints "line: " and
// each line read, and "end" when the channel reports the pipe's end.
//
// Windows delivers a zero-length write as a zero-byte read. Anonymous pipes
// show it on Windows itself; a message-mode named pipe shows it under wine
// as well, so this is where the channel's handling of it can be seen.
#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "pipe_channel.h"

int main() {
  std::string name = "\\\\.\\pipe\\herdkit-empty-messages-" + std::to_string(GetCurrentProcessId());
  HANDLE reader = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND,
                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096,
                                   4096, 0, nullptr);
  if (reader == INVALID_HANDLE_VALUE) return 2;
  HANDLE writer = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (writer == INVALID_HANDLE_VALUE) return 2;
  for (const char* message : {"h", "", "i", "", "\n", ""}) {
    DWORD written = 0;
    WriteFile(writer, message, static_cast<DWORD>(std::string(message).size()), &written, nullptr);
  }
  CloseHandle(writer);

  relay::PipeChannel channel(reinterpret_cast<platform::Handle>(reader), platform::kNoHandle);
  std::string line;
  while (channel.readLine(line, '\n')) std::printf("line: %s\n", line.c_str());
  std::printf("end\n");
  return 0;
}
