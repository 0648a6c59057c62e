// CChrono: construction, state, comparison and arithmetic.

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <ostream>
#include <type_traits>

#include "CoreTestTime.h"
#include "core/Chrono.h"
#include "support/TempDir.h"

namespace {

// A default value, (0, 0), which IsSet reports as no time; the comparison tables below use it.
CChrono Unset() {
  return CChrono();
}

TEST(ChronoConstruction, DefaultIsUnset) {
  const CChrono value;
  EXPECT_FALSE(value.IsSet());
  EXPECT_EQ(value.m_seconds, 0);
  EXPECT_EQ(value.m_millis, 0);
}

// (5, 1500) keeps 1500 ms rather than carrying into seconds. It counts as set because a field is
// non-zero.
TEST(ChronoConstruction, SecondsAndMillisAreKeptWithoutNormalisation) {
  const CChrono value(5, 1500);
  EXPECT_EQ(value.Seconds(), 5);
  EXPECT_EQ(value.Millis(), 1500);
  EXPECT_TRUE(value.IsSet());
}

TEST(ChronoConstruction, CopyAndAssignmentCopyBothFields) {
  const CChrono original(45296, 780);
  const CChrono copy(original);
  EXPECT_EQ(copy, original);
  CChrono assigned;
  assigned = original;
  EXPECT_EQ(assigned.m_seconds, 45296);
  EXPECT_EQ(assigned.m_millis, 780);
}

// With a virtual destructor, deleting a derived object through a CChrono pointer also runs the
// derived destructor.
TEST(ChronoConstruction, HasAVirtualDestructor) {
  EXPECT_TRUE(std::has_virtual_destructor_v<CChrono>);
}

// An enum value outside the named ones, 7, must give an unset value. The kNow value is bracketed
// between two time() readings.
TEST(ChronoConstruction, InitialisationKinds) {
  EXPECT_FALSE(CChrono(EChronoInit::kUnset).IsSet());
  EXPECT_FALSE(CChrono(static_cast<EChronoInit>(7)).IsSet());

  const std::time_t before = std::time(nullptr);
  const CChrono now(EChronoInit::kNow);
  const std::time_t after = std::time(nullptr);
  EXPECT_GE(now.m_seconds, static_cast<int32_t>(before));
  EXPECT_LE(now.m_seconds, static_cast<int32_t>(after));
  EXPECT_LT(now.m_millis, 1000);

  CTimeZoneScope zone(kUtcZone);
  const std::time_t t0 = std::time(nullptr);
  const CChrono timeOfDay(EChronoInit::kNowTimeOfDay);
  const std::time_t t1 = std::time(nullptr);
  // In UTC the time of day is the epoch seconds modulo 86400. The bounds are checked only when
  // both readings fall on the same day.
  const int32_t low = static_cast<int32_t>(t0 % 86400);
  const int32_t high = static_cast<int32_t>(t1 % 86400);
  if (low <= high) {  // not across midnight
    EXPECT_GE(timeOfDay.m_seconds, low);
    EXPECT_LE(timeOfDay.m_seconds, high);
  }
  EXPECT_LT(timeOfDay.m_millis, 1000);
}

// A value is set when either field is non-zero, and negative seconds count as set.
TEST(ChronoState, ClearAndIsSet) {
  CChrono value(0, 1);
  EXPECT_TRUE(value.IsSet());
  value.Clear();
  EXPECT_FALSE(value.IsSet());
  EXPECT_TRUE(CChrono(-1, 0).IsSet());
  EXPECT_TRUE(CChrono(1, 0).IsSet());
  // Midnight exactly cannot be told from the absence of a time.
  EXPECT_FALSE(CChrono(0, 0).IsSet());
}

// Expected results of <, <=, >, >= and == for the pair a, b; != is checked as the opposite of ==.
struct CompareCase {
  const char* name;
  CChrono a;
  CChrono b;
  bool lt, le, gt, ge, eq;
};

// Failure messages name the case.
void PrintTo(const CompareCase& c, std::ostream* os) {
  *os << c.name;
}

class ChronoCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(ChronoCompare, FollowsTheUnsetRules) {
  const CompareCase& c = GetParam();
  EXPECT_EQ(c.a < c.b, c.lt);
  EXPECT_EQ(c.a <= c.b, c.le);
  EXPECT_EQ(c.a > c.b, c.gt);
  EXPECT_EQ(c.a >= c.b, c.ge);
  EXPECT_EQ(c.a == c.b, c.eq);
  EXPECT_EQ(c.a != c.b, !c.eq);
}

// An unset value sorts after every set value, including the negative -5, so it is not compared as
// zero. Set values compare by seconds, signed, then by milliseconds.
INSTANTIATE_TEST_SUITE_P(
    Table, ChronoCompare,
    ::testing::Values(
        // 00:00:01 is less than an unset value.
        CompareCase{"SetBeforeUnset", CChrono(1, 0), Unset(), true, true, false, false, false},
        // An unset value is greater than 23:59:59.99.
        CompareCase{"UnsetAfterSet", Unset(), CChrono(86399, 990), false, false, true, true, false},
        // Two unset values are equal and neither is less than the other.
        CompareCase{"BothUnset", Unset(), Unset(), false, true, false, true, true},
        CompareCase{"MillisOnlyIsSet", CChrono(0, 1), Unset(), true, true, false, false, false},
        CompareCase{"Equal", CChrono(10, 0), CChrono(10, 0), false, true, false, true, true},
        CompareCase{"MillisDecide", CChrono(10, 100), CChrono(10, 200), true, true, false, false,
                    false},
        CompareCase{"SecondsDecide", CChrono(11, 0), CChrono(10, 999), false, false, true, true,
                    false},
        CompareCase{"SecondsAreSigned", CChrono(-5, 0), CChrono(3, 0), true, true, false, false,
                    false},
        CompareCase{"NegativeBeforeUnset", CChrono(-5, 0), Unset(), true, true, false, false,
                    false},
        CompareCase{"LargeValues", CChrono(INT32_MAX, 999), CChrono(INT32_MIN, 0), false, false,
                    true, true, false}),
    [](const ::testing::TestParamInfo<CompareCase>& caseInfo) { return caseInfo.param.name; });

// One sum or difference with the expected seconds and milliseconds of the result.
struct ArithmeticCase {
  const char* name;
  CChrono a;
  CChrono b;
  char op;  // '-' or '+'
  int32_t seconds;
  uint16_t millis;
};

// Failure messages name the case.
void PrintTo(const ArithmeticCase& c, std::ostream* os) {
  *os << c.name;
}

class ChronoArithmetic : public ::testing::TestWithParam<ArithmeticCase> {};

// The operands are copied, then compared with the row after the operation, so + and - must leave
// both operands unchanged.
TEST_P(ChronoArithmetic, GivesTheResultAndLeavesOperands) {
  const ArithmeticCase& c = GetParam();
  const CChrono a = c.a;
  const CChrono b = c.b;
  const CChrono result = c.op == '-' ? a - b : a + b;
  EXPECT_EQ(result.m_seconds, c.seconds);
  EXPECT_EQ(result.m_millis, c.millis);
  EXPECT_EQ(a, c.a);
  EXPECT_EQ(b, c.b);
}

// 10 s 200 ms minus 9 s 700 ms gives 1 s and -500 ms, which borrows to 0 s 500 ms. 0 minus 1 ms
// gives -1 s 999 ms. 600 ms plus 700 ms is 1300 ms, which carries to 1 s 300 ms.
INSTANTIATE_TEST_SUITE_P(
    Table, ChronoArithmetic,
    ::testing::Values(
        ArithmeticCase{"DifferenceBorrows", CChrono(10, 200), CChrono(9, 700), '-', 0, 500},
        ArithmeticCase{"DifferenceNoBorrow", CChrono(10, 700), CChrono(9, 200), '-', 1, 500},
        ArithmeticCase{"DifferenceNegative", CChrono(5, 0), CChrono(10, 0), '-', -5, 0},
        ArithmeticCase{"DifferenceBelowZero", CChrono(), CChrono(0, 1), '-', -1, 999},
        ArithmeticCase{"DifferenceOfUnsetIsUnset", CChrono(), CChrono(), '-', 0, 0},
        ArithmeticCase{"SumCarries", CChrono(0, 600), CChrono(0, 700), '+', 1, 300},
        ArithmeticCase{"SumCarriesExactly", CChrono(10, 999), CChrono(0, 1), '+', 11, 0},
        ArithmeticCase{"SumNoCarry", CChrono(3600, 100), CChrono(86400, 200), '+', 90000, 300},
        ArithmeticCase{"SumWithUnset", CChrono(), CChrono(3, 4), '+', 3, 4},
        // Seconds wrap in 32 bits (two's complement) instead of overflowing.
        ArithmeticCase{"SumWraps", CChrono(INT32_MAX, 0), CChrono(1, 0), '+', INT32_MIN, 0},
        ArithmeticCase{"DifferenceWraps", CChrono(INT32_MIN, 0), CChrono(1, 0), '-', INT32_MAX, 0}),
    [](const ::testing::TestParamInfo<ArithmeticCase>& caseInfo) { return caseInfo.param.name; });

// The seconds must lie between two time() readings taken around the call.
TEST(ChronoClock, SetNowReadsTheSystemClock) {
  const std::time_t before = std::time(nullptr);
  CChrono value;
  value.SetNow();
  const std::time_t after = std::time(nullptr);
  EXPECT_GE(value.m_seconds, static_cast<int32_t>(before));
  EXPECT_LE(value.m_seconds, static_cast<int32_t>(after));
  EXPECT_LT(value.m_millis, 1000);
}

// In UTC, today's midnight is now − now mod 86400. 37425 s is 10:23:45. ToTimeOfDay must undo
// ToAbsoluteToday, giving back 37425 s and keeping the 500 ms.
TEST(ChronoClock, NoArgumentFormsAgreeWithTheClock) {
  CTimeZoneScope zone(kUtcZone);
  CChrono value(37425, 500);
  value.ToAbsoluteToday();
  const std::time_t now = std::time(nullptr);
  const int32_t midnight = static_cast<int32_t>(now - now % 86400);
  // Unless the clock passed midnight between the two readings.
  if (value.m_seconds - 37425 != midnight) {
    EXPECT_EQ(value.m_seconds - 37425, midnight - 86400);
  }
  value.ToTimeOfDay();
  EXPECT_EQ(value.m_seconds, 37425);
  EXPECT_EQ(value.m_millis, 500);
}

}  // namespace
