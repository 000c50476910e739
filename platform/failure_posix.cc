/*
 * Turns an errno value into its text through the generic error category.
 */
#include <system_error>

#include "failure.h"

namespace platform {

std::string systemErrorText(int systemError) { return std::generic_category().message(systemError); }

}  // namespace platform
