/*
 * Checks which run-time error, if any, a disk fault turns into. One table holds three expected
 * answers for each fault: two from diskFailureError, which also takes the kind of request, and one
 * from lookupFailureError, which takes the fault alone. A single loop compares all three.
 */
#include "termination/disk_failure.h"

#include <gtest/gtest.h>

#include "termination/run_time_error.h"

namespace talliros {
namespace {

TEST(DiskFailureTest, EachFailureOfADiskBecomesItsRunTimeError) {
  // An empty optional means that the fault gives no run-time error by itself.
  struct Case {
    FileFault fault;
    std::optional<int> writing;
    std::optional<int> other;
    std::optional<int> lookup;
  };
  // Only ioError tells writing from other requests: deviceFault against deviceIoError. Its lookup
  // answer is that of the other requests.
  const Case cases[] = {
      // Another program's refusal ends a request of the open file, never a
      // lookup.
      {FileFault::sharingOrLock, errors::permissionDenied, errors::permissionDenied, std::nullopt},
      {FileFault::writeProtected, errors::permissionDenied, errors::permissionDenied, std::nullopt},
      {FileFault::noDevice, errors::deviceUnavailable, errors::deviceUnavailable,
       errors::deviceUnavailable},
      {FileFault::ioError, errors::deviceFault, errors::deviceIoError, errors::deviceIoError},
      {FileFault::noMedium, errors::diskNotReady, errors::diskNotReady, errors::diskNotReady},
      {FileFault::wrongMedium, errors::diskMediaError, errors::diskMediaError,
       errors::diskMediaError},
      // Ordinary refusals, which each request's own rules turn into a message.
      {FileFault::none, std::nullopt, std::nullopt, std::nullopt},
      {FileFault::notFound, std::nullopt, std::nullopt, std::nullopt},
      {FileFault::pathNotFound, std::nullopt, std::nullopt, std::nullopt},
      {FileFault::accessDenied, std::nullopt, std::nullopt, std::nullopt},
      {FileFault::noFreeHandle, std::nullopt, std::nullopt, std::nullopt},
      {FileFault::diskFull, std::nullopt, std::nullopt, std::nullopt},
      {FileFault::other, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // The fault is printed as its number, which identifies the failing row.
    EXPECT_EQ(diskFailureError(c.fault, DiskRequest::writing), c.writing)
        << static_cast<int>(c.fault);
    EXPECT_EQ(diskFailureError(c.fault, DiskRequest::other), c.other) << static_cast<int>(c.fault);
    EXPECT_EQ(lookupFailureError(c.fault), c.lookup) << static_cast<int>(c.fault);
  }
}

}  // namespace
}  // namespace talliros
