// Extended-precision values: fixed-point conversion, transcendental functions and the x87 environment.
#include "dsp/iir/float80.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace {

using g_t::float80_t;

// 0x27F puts a thread back where Windows starts it: 53-bit significand.
void load_control_word(uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw) : "memory"); }

// The control word without its reserved bit 6, which the processor reads back as set.
uint16_t control_word_now() { return g_t::x87_control_word_now() & ~0x40; }

// Equality is exact here, so from_fixed must divide an exact integer by an exact power of ten;
// multiplying by a rounded 0.001 could change the last bits.
TEST(float80, from_fixed_divides_by_the_power_of_ten_rounding_once) {
  struct case_t {
    int64_t value;
    int32_t digits;
    long double want;
  } cases[] = {
      {1234567, 3, 1234567.0L / 1000.0L},
      {-5, 0, -5.0L},
      {7, -2, 7.0L},  // a negative digit count counts as zero
      {INT64_MIN, 0, -9223372036854775808.0L},
      {INT64_MAX, 0, 9223372036854775807.0L},  // exact: 64-bit significand
      {-70710678118654752, 17, -70710678118654752.0L / 1e17L},
      {3, 27, 3.0L / 1e27L},  // powers of ten are exact up to 10^27
      {1, 5000, 0.0L},        // the power of ten overflows to infinity
  };
  for (const auto& c : cases) {
    EXPECT_EQ(float80_t::from_fixed(c.value, c.digits).v, c.want) << c.value << " / 10^" << c.digits;
  }
  // The 80-bit result is not the double nearest to 1234.567.
  EXPECT_NE(float80_t::from_fixed(1234567, 3).v, static_cast<long double>(1234.567));
}

// The power of ten is infinite long before this count is reached, so the result is 123 / infinity
// = 0. No time is measured: a loop over each digit would only show as a slow test.
TEST(float80, from_fixed_ends_quickly_for_a_huge_digit_count) {
  EXPECT_EQ(float80_t::from_fixed(123, INT32_MAX).v, 0.0L);
}

// The control word belongs to the thread and the first routine leaves it changed, so each routine
// gets a fresh thread; otherwise the second check would pass on the first one's setting. Without
// bit 6, 0x27F reads 0x23F, and 0x33F differs from it only in the precision bits.
TEST(float80, routines_load_the_control_word_on_a_fresh_thread_and_leave_it_there) {
  std::thread([] {
    load_control_word(0x27F);
    float80_t::from_fixed(1, 1);
    EXPECT_EQ(control_word_now(), 0x33F);
  }).join();
  std::thread([] {
    load_control_word(0x27F);
    g_t::exp80(float80_t(1));
    EXPECT_EQ(control_word_now(), 0x33F);
  }).join();
}

TEST(float80, a_53_bit_thread_rounds_differently_so_the_environment_matters) {
  // 1/3 at a 64-bit significand is not the 53-bit rounding widened.
  g_t::set_x87_environment();
  // Volatile makes both divisions run on the processor; folded at compile time, they would ignore
  // the control word and come out equal.
  volatile long double three = 3;
  const long double at64 = 1.0L / three;
  long double at53 = 0;
  // The lowered precision ends with this thread, and the join orders the write to at53 before the
  // reads below.
  std::thread([&] {
    load_control_word(0x27F);
    at53 = 1.0L / three;
  }).join();
  EXPECT_NE(at64, at53);
  EXPECT_EQ(at53, static_cast<long double>(1.0 / 3.0));
}

TEST(float80, exp80_is_exact_at_zero_reciprocal_for_negative_arguments_and_accurate) {
  EXPECT_EQ(g_t::exp80(float80_t(0)).v, 1.0L);
  EXPECT_EQ(g_t::exp80(-float80_t(0)).v, 1.0L);
  const long double e = 2.71828182845904523536028747135266L;
  // The subtraction comes before the cast: doubles near e lie 4.4e-16 apart, far too coarse for
  // this tolerance of about 1.2e-18.
  EXPECT_NEAR(static_cast<double>(g_t::exp80(float80_t(1)).v - e), 0.0, 4 * 1.1e-19 * 2.72);
  for (double x : {1e-12, 0.3, 0.5, 1.0, 2.5, 10.0, 100.0, 1000.0}) {
    const float80_t p = g_t::exp80(float80_t(x));
    EXPECT_EQ(g_t::exp80(-float80_t(x)).v, (float80_t(1) / p).v) << x;
    // e^1000 is near 2e434, which fits the extended range but overflows std::exp in double, so
    // only the reciprocal check covers it.
    if (x <= 100.0) {
      EXPECT_NEAR(static_cast<double>(p) / std::exp(x), 1.0, 4e-16) << x;
    }
  }
}

TEST(float80, pow80_follows_the_sign_rules_of_integral_exponents) {
  EXPECT_EQ(g_t::pow80(float80_t(-2), float80_t(3)).v, -8.0L);
  EXPECT_EQ(g_t::pow80(float80_t(-2), float80_t(2)).v, 4.0L);
  EXPECT_EQ(g_t::pow80(float80_t(2), float80_t(10)).v, 1024.0L);
  EXPECT_EQ(g_t::pow80(float80_t(-2), float80_t(-3)).v, -0.125L);
  // One exponent for each reason to refuse: not integral, integral but 2^32 and so past 32 bits,
  // and not a number. The base -0 is refused like -2, so the sign bit decides, not a comparison
  // with zero.
  for (double y : {0.5, 4294967296.0, std::numeric_limits<double>::quiet_NaN()}) {
    for (float80_t base : {float80_t(-2), -float80_t(0)}) {
      try {
        g_t::pow80(base, float80_t(y));
        ADD_FAILURE() << "no exception for exponent " << y;
      } catch (const char* text) {
        EXPECT_STREQ(text, "Invalid value.");
      }
    }
  }
}

TEST(float80, pow80_of_ten_matches_the_decibel_values_and_negative_exponents_give_reciprocals) {
  // 10^0.05 = 1.12201845430196343559...; 0.05 as an extended value, not as the double 0.05.
  const float80_t p = g_t::pow80(float80_t(10), float80_t::from_fixed(5, 2));
  // The double nearest to 0.05 is about 2.8e-18 too large; it would move the result by about 7e-18
  // and miss this tolerance.
  EXPECT_NEAR(static_cast<double>(p.v - 1.12201845430196343559L), 0.0, 1e-18);
  for (double y : {0.05, 0.15, -0.15, 0.3, 1.0, 2.5, 7.0}) {
    const float80_t r = g_t::pow80(float80_t(10), float80_t(y));
    EXPECT_EQ(g_t::pow80(float80_t(10), -float80_t(y)).v, (float80_t(1) / r).v) << y;
    EXPECT_NEAR(static_cast<double>(r) / std::pow(10.0, y), 1.0, 4e-16) << y;
  }
}

TEST(float80, tan80_and_sinh80_give_known_values) {
  const float80_t quarter = g_t::pi80() / float80_t(4);
  EXPECT_NEAR(static_cast<double>(g_t::tan80(quarter).v - 1.0L), 0.0, 1e-18);
  EXPECT_NEAR(static_cast<double>(g_t::sinh80(float80_t(1)).v - 1.17520119364380145688L), 0.0, 1e-18);
  EXPECT_EQ(g_t::sinh80(float80_t(0)).v, 0.0L);
  EXPECT_EQ(g_t::sinh80(-float80_t(0.7)).v, -g_t::sinh80(float80_t(0.7)).v);
}

// The fields are read because values can't show the change: -0 equals +0, and a NaN equals
// nothing. Negating by subtracting from zero would give +0 here.
TEST(float80, unary_minus_flips_only_the_sign_bit) {
  const float80_t z = -float80_t(0);
  EXPECT_TRUE(z.sign_bit());
  EXPECT_EQ(z.exponent_field(), 0u);
  EXPECT_EQ(z.significand(), 0u);
  const float80_t nan = float80_t::raw(std::numeric_limits<long double>::quiet_NaN());
  const float80_t flipped = -nan;
  EXPECT_NE(flipped.sign_bit(), nan.sign_bit());
  EXPECT_EQ(flipped.significand(), nan.significand());
  EXPECT_EQ(flipped.exponent_field(), 0x7FFFu);
}

TEST(float80, conversions_from_integers_and_doubles_are_exact_and_to_double_rounds_to_nearest) {
  // 2^63 - 1 has 63 one bits; the significand keeps its leading one in bit 63, so they move up one
  // place and leave a zero at the bottom.
  EXPECT_EQ(float80_t(int64_t{0x7FFFFFFFFFFFFFFF}).significand(), 0xFFFFFFFFFFFFFFFEull);
  EXPECT_EQ(float80_t(INT32_MIN).v, -2147483648.0L);
  EXPECT_EQ(float80_t(0.1).v, static_cast<long double>(0.1));
  const float80_t third = float80_t(1) / float80_t(3);
  EXPECT_EQ(static_cast<double>(third), 1.0 / 3.0);
}

}  // namespace
