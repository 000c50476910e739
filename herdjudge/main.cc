// herdjudge: the grader. Binds a run to standard input and output, standard
// error and "result.txt" in the current directory.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exit_status.h"
#include "grader.h"
#include "result_file.h"
#include "standard_descriptors.h"
#include "standard_stream_setup.h"
#include "stdio_streams.h"

namespace {

constexpr char kUsage[] =
    "usage: herdjudge [-v] [HERD]\n"
    "The grader of the cow-guessing task. Reads the herd HERD (default guess.in), talks\n"
    "with the contestant's program over standard input and output, answering each\n"
    "question so that the most work is left, and writes the verdict and score to\n"
    "result.txt in the current folder. Normally the second program under relay.\n"
    "  -v   (first argument only) a trace of the search on standard output beside the\n"
    "       replies\n"
    "Exit status: 0 when the run was judged, 1 when the program broke the line format,\n"
    "2 when the judging failed (one line on standard error says why).\n";

// A herd file stays open until the grader ends, as its source owns it.
class OwnedFileSource : public herdjudge::FileSource {
 public:
  explicit OwnedFileSource(std::FILE* file) : FileSource(file), file_(file) {}
  ~OwnedFileSource() override { std::fclose(file_); }

 private:
  std::FILE* file_;
};

std::unique_ptr<herdjudge::ByteSource> openHerdFile(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "r");
  if (file == nullptr) return nullptr;
  return std::make_unique<OwnedFileSource>(file);
}

}  // namespace

int main(int argc, char** argv) {
  // Before any file is opened: a closed standard output must not let
  // result.txt take its number and receive the replies.
  platform::ensureStandardDescriptors();
  // Only the first argument is looked at, as for -v; a herd file of that
  // name is reached as ./--help.
  if (argc > 1 && std::string_view(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  herdjudge::prepareStandardStreams();
  // Created (or emptied) before anything else, so that every stop before a
  // verdict leaves it empty.
  std::string why;
  std::FILE* resultFile = herdjudge::openResultFile(herdjudge::kResultFile, why);
  if (resultFile == nullptr) {
    std::fprintf(stderr, "herdjudge: cannot create %s in the current directory: %s\n",
                 herdjudge::kResultFile, why.c_str());
    return herdkit::kExitJudgeFailure;
  }
  herdjudge::FileSource input(stdin);
  herdjudge::FileSink output(stdout);
  herdjudge::FileSink result(resultFile);
  herdjudge::FileSink errors(stderr);
  herdjudge::GraderIo io{input, output, result, errors, openHerdFile};
  int status = herdjudge::runGrader(std::vector<std::string>(argv + 1, argv + argc), io);
  std::fclose(resultFile);
  return status;
}
