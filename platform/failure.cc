/*
 * Builds the Failure that a step of the process layer reports and keeps the errors that tests
 * inject. fail fills every field and builds the message from a phrase for the step, its subject
 * and the system's text from systemErrorText, which each system defines. Injected errors sit in
 * one atomic slot per step, shared by all threads: injectFailure stores an error, and takeInjected
 * hands it to one call and clears it.
 */
#include "failure.h"

#include <atomic>

namespace platform {
namespace {

// Relies on EndTree being the last enumerator of Step.
constexpr int kStepCount = static_cast<int>(Step::EndTree) + 1;

// Static storage, so every slot starts at 0: nothing is injected.
std::atomic<int> injectedErrors[kStepCount];

std::string cannotStart(const std::string& program) { return "cannot start \"" + program + "\""; }

// The message without the system's words.
std::string describe(Step step, const std::string& subject) {
  switch (step) {
    case Step::FindProgram:
      return subject.empty() ? "cannot start a program: no program named" : cannotStart(subject);
    case Step::OpenStream: return "cannot open \"" + subject + "\"";
    case Step::Start:
    case Step::LoadProgram: return cannotStart(subject);
    case Step::ResetSignals: return cannotStart(subject) + ": cannot reset its signals";
    case Step::TieToStarter: return cannotStart(subject) + ": cannot tie it to its starter";
    case Step::PlaceStreams: return cannotStart(subject) + ": cannot set up its standard streams";
    case Step::EnterFolder: return cannotStart(subject) + ": cannot enter its folder";
    case Step::CloseDescriptors: return cannotStart(subject) + ": cannot close the caller's descriptors";
    case Step::AskToBeHeld: return cannotStart(subject) + ": cannot hold it suspended";
    case Step::HoldLoaded: return cannotStart(subject) + ": it ended before it could be held";
    case Step::TrackTree: return "cannot track the processes that children start";
    case Step::Resume: return "cannot let the program run";
    case Step::Wait: return "cannot wait for the program";
    case Step::EndTree: return "cannot end " + subject;
  }
  // Reached only by a value outside the enumerators, which gives an empty phrase.
  return "";
}

}  // namespace

bool fail(Failure& failure, Step step, int systemError, const std::string& subject, bool programCannotRun) {
  failure.step = step;
  failure.systemError = systemError;
  failure.programCannotRun = programCannotRun;
  failure.message = describe(step, subject);
  // For example, LoadProgram, "./prog" and ENOENT give `cannot start "./prog": No such file or
  // directory`.
  if (systemError != 0) failure.message += ": " + systemErrorText(systemError);
  return false;
}

// exchange reads and clears in one atomic step, so two threads never both take the same injected
// error.
int takeInjected(Step step) { return injectedErrors[static_cast<int>(step)].exchange(0); }

void injectFailure(Step step, int systemError) { injectedErrors[static_cast<int>(step)].store(systemError); }

}  // namespace platform
