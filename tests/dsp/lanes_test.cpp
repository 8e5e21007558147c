// Shared stage arithmetic: the compensated sum's choice of the big term, its carried error and tie rules.
#include "dsp/iir/lanes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/dsp/dsp_test_support.h"

namespace {

using namespace dsp_test;

// On entry e is the error carried from earlier sums; want_error is what the call must leave in its
// place. Both results are compared exactly.
struct sum_case_t {
  const char* name;
  double u, v, e;
  bool v_wins_ties;
  double want_sum, want_error;
};

TEST(compensated_sum, carries_the_rounding_error_of_the_small_term_and_applies_the_tie_rule) {
  const double tiny = std::ldexp(1.0, -56);
  const double half_ulp = std::ldexp(1.0, -53), ulp = std::ldexp(1.0, -52);
  // The tie rows traced: u + e = 1 + 2^-53 rounds to even, 1, and v + e = -(1 + 2^-53) rounds to
  // -1. With u big the small term is -1 and the sum 1 - 1 = 0; with v big it is 1 and the sum -(1
  // + 2^-52) + 1 = -2^-52.
  const sum_case_t cases[] = {
      {"small second", 1.0, tiny, 0.0, false, 1.0, tiny},
      {"small first", tiny, 1.0, 0.0, false, 1.0, tiny},
      {"error joins the small term", 1.0, tiny, tiny, false, 1.0, 2 * tiny},
      {"exact sums keep a zero error", 3.0, -1.25, 0.0, false, 1.75, 0.0},
      // |u + e| and |v + e| both round to 1: the tie decides which term is big.
      {"tie, u big", 1.0, -1.0 - ulp, half_ulp, false, 0.0, 0.0},
      {"tie, v big", 1.0, -1.0 - ulp, half_ulp, true, -ulp, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    __m128d e = _mm_set1_pd(c.e);
    const __m128d u = _mm_set1_pd(c.u), v = _mm_set1_pd(c.v), mask = g_t::sign_mask_pair().load();
    // The tie rule is a template argument, so the run-time flag has to choose between two
    // instantiations. The call overwrites e, which is why e is built anew for each case.
    const __m128d s = c.v_wins_ties ? g_t::compensated_sum<true>(u, v, e, mask)
                                    : g_t::compensated_sum<false>(u, v, e, mask);
    double out[2], err[2];
    _mm_storeu_pd(out, s);
    _mm_storeu_pd(err, e);
    for (int lane = 0; lane < 2; ++lane) {
      EXPECT_EQ(out[lane], c.want_sum) << lane;
      EXPECT_EQ(err[lane], c.want_error) << lane;
    }
  }
}

TEST(compensated_sum, the_extended_form_follows_the_same_rules_at_a_64_bit_significand) {
  // With a 53-bit significand 1 + 2^-63 would round to 1, and the tie cases would no longer tell
  // the two rules apart.
  g_t::set_x87_environment();
  const long double tiny = std::ldexp(1.0L, -68);
  const long double half_ulp = std::ldexp(1.0L, -64), ulp = std::ldexp(1.0L, -63);
  struct case_t {
    const char* name;
    long double u, v, e;
    bool v_wins_ties;
    long double want_sum, want_error;
  } cases[] = {
      {"small second", 1.0L, tiny, 0.0L, false, 1.0L, tiny},
      {"small first", tiny, 1.0L, 0.0L, false, 1.0L, tiny},
      {"tie, u big", 1.0L, -1.0L - ulp, half_ulp, false, 0.0L, 0.0L},
      {"tie, v big", 1.0L, -1.0L - ulp, half_ulp, true, -ulp, 0.0L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    float80_t e = float80_t::raw(c.e);
    const float80_t u = float80_t::raw(c.u), v = float80_t::raw(c.v);
    const float80_t s =
        c.v_wins_ties ? g_t::compensated_sum<true>(u, v, e) : g_t::compensated_sum<false>(u, v, e);
    EXPECT_EQ(s.v, c.want_sum);
    EXPECT_EQ(e.v, c.want_error);
  }
}

}  // namespace
