// Children's jobs on Windows: everything a child starts joins its job; the
// job ends its processes when the caller lets go of it, at the latest when
// the caller ends, however it ends. Ending a child's tree ends its job.
#include <map>
#include <mutex>
#include <vector>

#include "failure.h"
#include "jobs_win32.h"

namespace platform {
namespace {

// The job of every child, by the child's process handle, and the jobs of
// released children in which processes still run. Those are never closed:
// the system closes them when the caller ends, and with them ends whatever
// their processes left running. Children are started and released from
// several threads at once (judge-all's parallel runs), so one lock guards
// both.
struct ChildJobs {
  std::mutex lock;
  std::map<Handle, HANDLE> byChild;
  std::vector<HANDLE> keptUntilExit;
};

ChildJobs& childJobs() {
  static ChildJobs jobs;
  return jobs;
}

HANDLE jobOf(const Process& child) {
  ChildJobs& jobs = childJobs();
  std::lock_guard<std::mutex> held(jobs.lock);
  auto found = jobs.byChild.find(child.process);
  return found == jobs.byChild.end() ? nullptr : found->second;
}

bool jobIsEmpty(HANDLE job) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  return QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                   sizeof accounting, nullptr) &&
         accounting.ActiveProcesses == 0;
}

// Waits, within kGoneWithinMs, until no process of the job is left.
void waitUntilJobIsEmpty(HANDLE job) {
  DWORD start = GetTickCount();
  while (!jobIsEmpty(job) && GetTickCount() - start <= kGoneWithinMs) Sleep(1);
}

// Forgets the child. Its job is closed once nothing runs in it; until then
// it is kept until the caller ends.
void closeChild(Process& child) {
  ChildJobs& jobs = childJobs();
  {
    std::lock_guard<std::mutex> held(jobs.lock);
    auto found = jobs.byChild.find(child.process);
    if (found != jobs.byChild.end()) {
      if (jobIsEmpty(found->second)) CloseHandle(found->second);
      else jobs.keptUntilExit.push_back(found->second);
      jobs.byChild.erase(found);
    }
  }
  closeHandle(child.thread);
  closeHandle(child.process);
  child = Process{};
}

}  // namespace

void rememberJob(const Process& child, HANDLE job) {
  ChildJobs& jobs = childJobs();
  std::lock_guard<std::mutex> held(jobs.lock);
  jobs.byChild[child.process] = job;
}

HANDLE makeChildJob(JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits) {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  limits.BasicLimitInformation.LimitFlags |=
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  limits.BasicLimitInformation.LimitFlags &=
      ~static_cast<DWORD>(JOB_OBJECT_LIMIT_BREAKAWAY_OK | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK);
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    DWORD error = GetLastError();
    CloseHandle(job);
    SetLastError(error);
    return nullptr;
  }
  return job;
}

void terminate(Process& child, unsigned exitCode) {
  if (child.process == kNoHandle) return;
  TerminateProcess(native(child.process), exitCode);
  WaitForSingleObject(native(child.process), kGoneWithinMs);
  closeChild(child);
}

bool terminateTree(Process& child, unsigned exitCode, Failure& failure) {
  if (child.process == kNoHandle) return true;
  // The child goes first, then everything in its job.
  TerminateProcess(native(child.process), exitCode);
  WaitForSingleObject(native(child.process), kGoneWithinMs);
  bool ended = true;
  HANDLE job = jobOf(child);
  if (job != nullptr && !TerminateJobObject(job, exitCode)) {
    ended = fail(failure, Step::EndTree, static_cast<int>(GetLastError()), "the processes that the program started");
  }
  if (job != nullptr) waitUntilJobIsEmpty(job);
  closeChild(child);
  return ended;
}

void release(Process& child) { closeChild(child); }

}  // namespace platform
