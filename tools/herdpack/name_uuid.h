// Name-based UUIDs (version 5, from SHA-1): the same namespace and name give
// the same UUID wherever and whenever they are made.
#pragma once

#include <string>

namespace herdpack {

// `nameSpace` is a UUID in its usual text form ("6ba7b810-9dad-11d1-...");
// throws std::invalid_argument otherwise. The result is in that form too.
std::string nameBasedUuid(const std::string& nameSpace, const std::string& name);

}  // namespace herdpack
