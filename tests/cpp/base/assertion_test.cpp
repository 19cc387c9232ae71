/*
 * Checks which texts and positions an assertion exception carries for each way of raising it, and
 * how the global assertion log is initialised. One helper serves both the failing and the passing
 * check. The last test swaps the global log pointer and relies on the init call to bring the
 * process log back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <string>

#include "assertion.h"

namespace {

// Names the line right below, so checkIndex must follow directly and stay on one line.
constexpr unsigned checkLine = __LINE__ + 1;
void checkIndex(int x, int sx, int y, int sy, int z, int p) { zx_assert(x + sx * (y + sy * z) == p); }

}  // namespace

TEST(Assertion, NullMessageReadsAssertionFailure) {
  const assert_exception e(nullptr, std::source_location::current());
  EXPECT_STREQ(e.what(), "assertion failure");
}

TEST(Assertion, DefaultLocationGivesEmptyTextsAndZeros) {
  const assert_exception e("gt", std::source_location());
  EXPECT_STREQ(e.message, "gt");
  EXPECT_STREQ(e.file, "");
  EXPECT_STREQ(e.function, "");
  EXPECT_EQ(e.line, 0u);
  EXPECT_EQ(e.column, 0u);
}

TEST(Assertion, FourArgumentThrowKeepsWhatIsPassedAndColumnZero) {
  try {
    zx_te("0", "some/file.cpp", 77, "void f()");
    FAIL() << "zx_te returned";
  } catch (const assert_exception& e) {
    EXPECT_STREQ(e.what(), "0");
    EXPECT_STREQ(e.file, "some/file.cpp");
    EXPECT_STREQ(e.function, "void f()");
    EXPECT_EQ(e.line, 77u);
    EXPECT_EQ(e.column, 0u);
  }
}

TEST(Assertion, FailedCheckCarriesItsSourceTextAndPlace) {
  try {
    // 1 + 2 * (1 + 2 * 0) is 3, so 4 fails here and 3 passes in the next test.
    checkIndex(1, 2, 1, 2, 0, 4);
    FAIL() << "check did not throw";
  } catch (const std::exception& caught) {
    // Travels as a standard exception.
    const auto* e = dynamic_cast<const assert_exception*>(&caught);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->what(), "x + sx * (y + sy * z) == p");
    EXPECT_EQ(e->line, checkLine);
    EXPECT_GT(e->column, 0u);
    EXPECT_NE(std::strstr(e->file, "assertion_test.cpp"), nullptr) << e->file;
    EXPECT_NE(std::strstr(e->function, "checkIndex(int, int, int, int, int, int)"), nullptr) << e->function;
  }
}

TEST(Assertion, PassingCheckDoesNotThrow) { EXPECT_NO_THROW(checkIndex(1, 2, 1, 2, 0, 3)); }

TEST(Assertion, InitRepairsOnlyANullLog) {
  assert_log_c* const processLog = assert_log;
  ASSERT_NE(processLog, nullptr);

  assert_log_c other;
  assert_log = &other;
  zx_assert_init();
  EXPECT_EQ(assert_log, &other);

  // Besides testing the repair, this takes the global pointer off the local log before that goes
  // out of scope.
  assert_log = nullptr;
  zx_assert_init();
  EXPECT_EQ(assert_log, processLog);
  EXPECT_TRUE(assert_log->lines.empty());
}
