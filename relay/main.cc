/*
 * Ensures the standard descriptors, then returns relayMain's exit status.
 */
#include "relay.h"
#include "standard_descriptors.h"

int main(int argc, char** argv) {
  platform::ensureStandardDescriptors();
  return relay::relayMain(argc, argv);
}
