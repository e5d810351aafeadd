// The Windows test programs' main: GoogleTest's run on a thread of its own,
// and the process ends only once its other threads have (or after a while).
// GoogleTest keeps a thread that watches each thread that reports until that
// thread ends; under Wine, a process that ends while another of its threads
// runs is now and then killed by Wine's teardown after it has ended. The
// watcher of the tests' thread ends with that thread, before main's end.
#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <tlhelp32.h>  // after windows.h, whose types it uses
// clang-format on

#include <thread>
#include <vector>

namespace {

// Long enough for a watcher that the system is slow to wake; a thread that a
// test leaves waiting for the process's end (as a close handler does) is
// waited for no longer.
constexpr DWORD otherThreadsMs = 3000;

std::vector<HANDLE> otherThreads() {
  std::vector<HANDLE> found;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != GetCurrentProcessId() ||
        entry.th32ThreadID == GetCurrentThreadId())
      continue;
    if (const HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, entry.th32ThreadID)) {
      found.push_back(thread);
    }
  }
  CloseHandle(snapshot);
  return found;
}

void waitForTheOtherThreads() {
  const ULONGLONG deadline = GetTickCount64() + otherThreadsMs;
  for (const HANDLE thread : otherThreads()) {
    const ULONGLONG now = GetTickCount64();
    WaitForSingleObject(thread, now < deadline ? static_cast<DWORD>(deadline - now) : 0);
    CloseHandle(thread);
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  int result = 1;
  std::thread tests([&result] { result = RUN_ALL_TESTS(); });
  tests.join();
  waitForTheOtherThreads();
  return result;
}
