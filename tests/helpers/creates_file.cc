// Creates the file named by its argument, so that a test can tell whether
// any of its code has run.
#include <fstream>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::ofstream(argv[1]) << "ran\n";
}
