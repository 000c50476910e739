/*
 * Program entry: calls ensureStandardDescriptors, then returns runTimerMain's exit status
 * unchanged.
 */
#include "runtimer.h"
#include "standard_descriptors.h"

int main(int argc, char** argv) {
  // Runs before runTimerMain writes its report or cause.
  platform::ensureStandardDescriptors();
  return runtimer::runTimerMain(argc, argv);
}
