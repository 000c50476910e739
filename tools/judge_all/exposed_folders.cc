/*
 * Checks a folder given to --expose before it is shown to the sandbox. It must exist, be a folder
 * and not be the root folder. It must not hold any guarded folder, and, where a guarded folder
 * asks for it, must not lie inside one. The comparisons use link-resolved paths, while the result
 * is the absolute, lexically normalized path as given.
 */
#include "exposed_folders.h"

#include "usage_error.h"

namespace fs = std::filesystem;

namespace judgeall {
namespace {

// Whether `inner` is `outer` or lies within it; both canonical.
bool within(const fs::path& inner, const fs::path& outer) {
  // Compares whole path parts, so "/a/bc" does not lie within "/a/b".
  auto in = inner.begin();
  for (auto out = outer.begin(); out != outer.end(); ++out, ++in) {
    if (out->empty()) continue;  // the empty last part of a path that ends in a separator
    if (in == inner.end() || *in != *out) return false;
  }
  return true;
}

// The path with its links resolved, as far as it exists.
fs::path resolved(const fs::path& path) {
  std::error_code error;
  const fs::path real = fs::weakly_canonical(fs::absolute(path), error);
  // When weakly_canonical fails, falls back to lexical normalization, which leaves links
  // unresolved.
  return error ? fs::absolute(path).lexically_normal() : real;
}

}  // namespace

fs::path exposableFolder(const std::string& dir, const std::vector<GuardedFolder>& guarded) {
  const std::string named = "--expose " + dir;
  if (dir.empty()) throw UsageError("--expose wants a folder");
  std::error_code error;
  const fs::file_status status = fs::status(dir, error);
  if (!fs::exists(status)) throw UsageError(named + ": there is no such folder");
  if (!fs::is_directory(status)) throw UsageError(named + ": it is no folder");
  const fs::path real = resolved(dir);
  if (real == real.root_path()) {
    throw UsageError(named + ": it is the root folder, which would show the sandbox the judge's whole machine");
  }
  for (const GuardedFolder& folder : guarded) {
    const fs::path other = resolved(folder.path);
    if (within(other, real)) {
      throw UsageError(named + ": it holds " + folder.what + " (" + folder.path.string() +
                       "), which the contestant must not see");
    }
    if (folder.refuseWithin && within(real, other)) {
      throw UsageError(named + ": it lies within " + folder.what + " (" + folder.path.string() +
                       "), which the contestant must not see");
    }
  }
  fs::path shown = fs::absolute(dir).lexically_normal();
  // A trailing separator leaves an empty filename; dropping it turns "/x/y/" into "/x/y".
  if (!shown.has_filename()) shown = shown.parent_path();
  return shown;
}

}  // namespace judgeall
