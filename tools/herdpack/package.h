// A problem package as a list of files, and the three contest systems'
// packages built from a set of herds.
#pragma once

#include <string>
#include <vector>

namespace herdpack {

struct PackageFile {
  std::string path;  // relative, with "/" between folders
  std::string content;
  bool executable = false;
};

using Package = std::vector<PackageFile>;

// One herd to pack, checked by the model run.
struct HerdTest {
  std::string name;  // file name without its folder and its ".in"
  std::string text;  // the herd file as given
  int optimum = 0;
  std::string interaction;  // the model's exchange ("<" and ">" lines)
};

struct PackOptions {
  std::string shortName = "herd";
  std::string title = "Find the Cow";
  int timeLimitSeconds = 2;
  int memoryLimitMb = 256;
  std::string statementTemplate;  // filled in and rendered per system
  std::string language = "en";    // the statement's language
  // Kattis's problem.yaml: left out when empty (problemtools then reads
  // "unknown").
  std::string license;
  std::string rightsOwner;
};

// The licenses that the legacy problem.yaml knows, for --license.
const std::vector<std::string>& knownLicenses();

// A contestant that the packages carry as a submission: its name (that of
// its source in contestant/) and its one self-contained source.
struct Submission {
  std::string name;
  std::string source;
};

// What herdpack puts into the packages besides the herds: the sources of
// the validators and the manager, one self-contained file each, the built
// manager executable for CMS, and the contestants as submissions.
struct ShippedFiles {
  std::string kattis;
  std::string domjudge;
  std::string cms;
  std::string cmsManagerExecutable;
  std::string inputValidator;  // Kattis: accepts a herd file exactly as packed
  std::vector<Submission> submissions;
};

// problemtools / Kattis, legacy format: a folder's files.
Package kattisPackage(const PackOptions& options, const std::vector<HerdTest>& samples,
                      const std::vector<HerdTest>& secret, const ShippedFiles& shipped);
// DOMjudge: the files of its zip.
Package domjudgePackage(const PackOptions& options, const std::vector<HerdTest>& samples,
                        const std::vector<HerdTest>& secret, const ShippedFiles& shipped);
// CMS, italy_yaml task folder with a Communication manager.
Package cmsPackage(const PackOptions& options, const std::vector<HerdTest>& samples,
                   const std::vector<HerdTest>& secret, const ShippedFiles& shipped);

// A zip archive of the files (stored, not compressed), with each file's
// executable bit, and a fixed date so that the same package gives the same
// bytes.
std::string zipArchive(const Package& package);

}  // namespace herdpack
