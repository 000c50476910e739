// The system's messages on Windows.
#include "failure.h"
#include "process_win32.h"

namespace platform {

std::string systemMessage(DWORD error) {
  char* text = nullptr;
  // The system allocates the text, which LocalFree releases below.
  DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 && text ? std::string(text, length) : "";
  if (text) LocalFree(text);
  // The system's text ends in a period and a line break; trimming them keeps the message on one
  // line.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  // An error code without text from the system still gives a message, with its number.
  return message.empty() ? "system error " + std::to_string(error) : message;
}

std::string systemErrorText(int systemError) { return systemMessage(static_cast<DWORD>(systemError)); }

}  // namespace platform
