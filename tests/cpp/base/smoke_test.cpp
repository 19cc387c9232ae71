#include <gtest/gtest.h>

#include "assertion.h"

// The main job's check that the core library links and its checks throw.
TEST(Smoke, FailedCheckThrowsWithItsText) {
  int p = 3, voxels = 2;
  try {
    zx_assert(p<voxels);
    FAIL() << "check did not throw";
  } catch (const assert_exception& e) {
    EXPECT_STREQ(e.what(), "p<voxels");
  }
}
