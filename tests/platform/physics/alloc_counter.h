// Counts the test program's allocations, so that a test can show a stretch of calls makes none.
#pragma once

namespace kw::test {
long allocationCount();
}  // namespace kw::test
