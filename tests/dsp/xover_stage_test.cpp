// Crossover sections: designs, frequency responses, crossover sums and the kernels' precision and
// compensation.
#include "dsp/iir/xover_stage.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <thread>

#include "tests/dsp/dsp_test_support.h"

namespace {

using namespace dsp_test;
using g_t::xover_stage_t;

constexpr double fs = 48000.0;
// Cut length of every measured response. The slowest poles used here, the 120 Hz fourth order
// ones, decay by about exp(-0.011) a frame, so after 16384 frames the tail is near exp(-182) and
// the cut cannot show in the tolerances.
constexpr int response_frames = 1 << 14;

// One side of a way: the two stages a section type may use.
struct side_t {
  xover_stage_t s1, s2;
  side_t(uint32_t type, bool high_pass, double f, double q, bool is_80) {
    g_t::design_xover_section(type, high_pass, float80_t(f), float80_t(q), fs, s1, s2);
    // Both stages are switched whatever the type, because run_xover_section alone decides which of
    // them it runs.
    s1.set_precision(is_80);
    s2.set_precision(is_80);
  }
  // The frames come in by value, so the caller's vector stays as it was. The stages keep their
  // state between calls: a second run continues the first.
  std::vector<frame80_t> run(uint32_t type, bool comp, std::vector<frame80_t> v) {
    g_t::run_xover_section(type, comp, s1, s2, v.data(), static_cast<int32_t>(v.size()));
    return v;
  }
};

std::vector<frame80_t> impulse_response(uint32_t type, bool high_pass, double f, double q, bool is_80,
                                        bool comp) {
  // A new side for each call, so the impulse meets cleared state.
  side_t side(type, high_pass, f, q, is_80);
  return side.run(type, comp, impulse(response_frames));
}

TEST(xover_stage, designs_give_the_worked_coefficients_to_nine_decimals) {
  struct case_t {
    const char* name;
    void (*design)(xover_stage_t&);
    // Worked for the first order rows: K = tan(pi * 1000 / 48000) = 0.0655435, low pass b0 = K /
    // (1 + K) = 0.0615118, high pass b0 = 1 / (1 + K) = 0.9384882, and a1 = (K - 1) / (K + 1) =
    // -0.8769765 for both.
    double b0, b1, b2, a1, a2;
  } cases[] = {
      {"lp2", [](xover_stage_t& s) { s.design_lp2(float80_t(1000), g_t::xover_q_sqrt1_2(), fs); },
       0.003916127, 0.007832253, 0.003916127, -1.815341083, 0.831005589},
      {"hp2", [](xover_stage_t& s) { s.design_hp2(float80_t(1000), g_t::xover_q_sqrt1_2(), fs); },
       0.911586668, -1.823173336, 0.911586668, -1.815341083, 0.831005589},
      {"lp1", [](xover_stage_t& s) { s.design_lp1(float80_t(1000), fs); }, 0.061511769, 0.061511769, 0,
       -0.876976463, 0},
      {"hp1", [](xover_stage_t& s) { s.design_hp1(float80_t(1000), fs); }, 0.938488231, -0.938488231, 0,
       -0.876976463, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    xover_stage_t s;
    c.design(s);
    const double got[] = {s.b0, s.b1, s.b2, s.a1, s.a2};
    const double want[] = {c.b0, c.b1, c.b2, c.a1, c.a2};
    // 5e-10 is half a unit of the ninth decimal, the precision of the table.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i], want[i], 5e-10) << i;
    // Every 64-bit form is the nearest double of the 80-bit value, in both lanes.
    const float80_t c80[] = {s.b0_80, s.b1_80, s.b2_80, s.a1_80, s.a2_80};
    const g_t::d2_t* pairs[] = {&s.b0_2, &s.b1_2, &s.b2_2, &s.a1_2, &s.a2_2};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(got[i], static_cast<double>(c80[i]));
      // Bits are compared rather than values, so the zero b2 and a2 of the first order rows must
      // also agree in sign.
      EXPECT_EQ(bits_of(pairs[i]->v[0]), bits_of(got[i]));
      EXPECT_EQ(bits_of(pairs[i]->v[1]), bits_of(got[i]));
    }
  }
}

TEST(xover_stage, second_order_low_pass_has_unit_dc_gain_and_an_exact_zero_at_half_the_rate) {
  xover_stage_t s;
  s.design_lp2(float80_t(1000), g_t::xover_q_sqrt1_2(), fs);
  // At 0 Hz z is 1, so the gain is the plain sum of the b over one plus the sum of the a.
  EXPECT_NEAR(static_cast<double>((s.b0_80 + s.b1_80 + s.b2_80) / (float80_t(1) + s.a1_80 + s.a2_80)), 1.0,
              1e-15);
  // At half the rate z is -1 and the numerator is b0 - b1 + b2. It cancels exactly only if b1 is
  // exactly twice b0 and b2 equals b0; doubling changes just the exponent, so the relation
  // survives the rounding to double.
  EXPECT_EQ((s.b0_80 - s.b1_80 + s.b2_80).v, 0.0L);
  EXPECT_EQ(s.b0 - s.b1 + s.b2, 0.0);
}

TEST(xover_stage, first_order_high_pass_has_opposite_b_and_unit_gain_at_half_the_rate) {
  for (double f : {30.0, 1000.0, 15000.0}) {
    xover_stage_t s;
    s.design_hp1(float80_t(f), fs);
    EXPECT_EQ(s.b1_80.v, -s.b0_80.v);
    EXPECT_EQ(s.b1, -s.b0);
    // With z = -1 the gain is (b0 - b1) / (1 - a1). At 1000 Hz that is 2 * 0.938488231 /
    // 1.876976463, which is 1.
    EXPECT_NEAR(static_cast<double>((s.b0_80 - s.b1_80) / (float80_t(1) - s.a1_80)), 1.0, 1e-15) << f;
  }
}

TEST(xover_stage, a_new_stage_is_a_100_hz_low_pass_with_q_one_half_at_192_khz_in_80_bit_form) {
  xover_stage_t fresh;
  xover_stage_t designed;
  designed.design_lp2(float80_t(100), float80_t(0.5), 192000.0);
  EXPECT_TRUE(fresh.is_80);
  EXPECT_EQ(fresh.b0_80, designed.b0_80);
  EXPECT_EQ(fresh.b1_80, designed.b1_80);
  EXPECT_EQ(fresh.a1_80, designed.a1_80);
  EXPECT_EQ(fresh.a2_80, designed.a2_80);
  EXPECT_EQ(fresh.a2_2.v[1], designed.a2);
  EXPECT_EQ(fresh.x1_80.l, float80_t());
  EXPECT_EQ(fresh.y2_64.v[1], 0.0);
  // Only the sign bit is set, which is -0.0. A comparison by value would accept +0.0 as well,
  // hence the bits.
  EXPECT_EQ(bits_of(fresh.sign_mask.v[0]), 0x8000000000000000ull);
  EXPECT_EQ(bits_of(fresh.sign_mask.v[1]), 0x8000000000000000ull);
}

// Analog prototypes; the designs are their bilinear transforms prewarped at f0.
cplx lp2(cplx s, double q) { return 1.0 / (s * s + s / q + 1.0); }
cplx hp2(cplx s, double q) { return s * s / (s * s + s / q + 1.0); }
cplx lp1(cplx s) { return 1.0 / (1.0 + s); }
cplx hp1(cplx s) { return s / (1.0 + s); }

TEST(xover_stage, measured_responses_match_the_analytic_ones_at_many_frequencies) {
  struct case_t {
    uint32_t type;
    bool high_pass;
    // The q goes to the design and to the prototype alike. Rows with q 0 have prototypes that do
    // not read it; the fourth order rows still expect 1 / sqrt(2), so that section type must bring
    // its own q.
    double f0, q;
    cplx (*want)(cplx s, double q);
  } cases[] = {
      {g_t::xover_first_order, false, 1000, 0, [](cplx s, double) { return lp1(s); }},
      {g_t::xover_first_order, true, 3000, 0, [](cplx s, double) { return hp1(s); }},
      {g_t::xover_biquad, false, 1000, 2.0, lp2},
      {g_t::xover_biquad, true, 250, 0.9, hp2},
      {g_t::xover_biquad_q_half, false, 5000, 0.5, lp2},
      {g_t::xover_biquad_q_sqrt1_2, true, 1000, 1 / std::sqrt(2.0), hp2},
      {g_t::xover_lr2, false, 2000, 0, [](cplx s, double) { return lp1(s) * lp1(s); }},
      {g_t::xover_lr2, true, 2000, 0, [](cplx s, double) { return hp1(s) * hp1(s); }},
      {g_t::xover_lr4, false, 800, 0,
       [](cplx s, double) { return lp2(s, 1 / std::sqrt(2.0)) * lp2(s, 1 / std::sqrt(2.0)); }},
      {g_t::xover_lr4, true, 800, 0,
       [](cplx s, double) { return hp2(s, 1 / std::sqrt(2.0)) * hp2(s, 1 / std::sqrt(2.0)); }},
  };
  for (const auto& c : cases) {
    for (bool is_80 : {false, true}) {
      for (bool comp : {false, true}) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.high_pass ? " high" : " low") << " at "
                                        << c.f0 << (is_80 ? " 80-bit" : " 64-bit") << (comp ? " comp" : ""));
        const auto h = impulse_response(c.type, c.high_pass, c.f0, c.q, is_80, comp);
        for (double f : test_frequencies(fs, c.f0)) {
          const cplx want = c.want(analog_s(f, c.f0, fs), c.q);
          // The difference is taken between complex values, so a phase error fails just as a gain
          // error does.
          EXPECT_LT(std::abs(response_at(h, f, fs) - want), 1e-9) << f << " Hz";
        }
      }
    }
  }
}

TEST(xover_stage, corner_gains_are_minus_3_db_for_first_order_and_q_for_second_order) {
  for (bool is_80 : {false, true}) {
    const auto h1 = impulse_response(g_t::xover_first_order, false, 1000, 0, is_80, false);
    // 20 * log10(sqrt(0.5)) is -10 * log10(2) = -3.0103 dB.
    EXPECT_NEAR(20 * std::log10(std::abs(response_at(h1, 1000, fs))), -3.0103, 5e-5);
    EXPECT_NEAR(std::abs(response_at(h1, 1000, fs)), std::sqrt(0.5), 1e-12);
    for (double q : {0.5, 0.7071, 1.3, 4.0}) {
      const auto h2 = impulse_response(g_t::xover_biquad, false, 1000, q, is_80, false);
      // Second order gain at the corner is q itself: 0.5 is about -6 dB, 4.0 about +12 dB.
      EXPECT_NEAR(std::abs(response_at(h2, 1000, fs)), q, 1e-10) << q;
    }
  }
}

// The sum of a way's low and high side (the high one times `high_sign`) over many frequencies.
void expect_unit_magnitude_sum(uint32_t type, double f0, double high_sign) {
  for (bool is_80 : {false, true}) {
    for (bool comp : {false, true}) {
      SCOPED_TRACE(testing::Message() << f0 << (is_80 ? " 80-bit" : " 64-bit") << (comp ? " comp" : ""));
      // A q of 0 is passed, so this helper suits only section types that set their own q.
      const auto lo = impulse_response(type, false, f0, 0, is_80, comp);
      const auto hi = impulse_response(type, true, f0, 0, is_80, comp);
      for (double f : test_frequencies(fs, f0)) {
        const cplx sum = response_at(lo, f, fs) + high_sign * response_at(hi, f, fs);
        EXPECT_NEAR(std::abs(sum), 1.0, 1e-10) << f << " Hz";
      }
    }
  }
}

// With D = s^2 + sqrt(2) s + 1 the sum is (1 + s^4) / D^2. The numerator factors into D times s^2
// - sqrt(2) s + 1, which leaves an all-pass: magnitude 1 at every frequency, though the phase
// turns.
TEST(xover_stage, linkwitz_riley_4th_order_low_and_high_sum_to_unity_magnitude) {
  for (double f0 : {120.0, 800.0, 6000.0}) expect_unit_magnitude_sum(g_t::xover_lr4, f0, 1.0);
}

// The difference (1 - s^2) / (1 + s)^2 reduces to (1 - s) / (1 + s), an all-pass. A plain sum
// would have the numerator 1 + s^2, which is zero at the corner s = j. A biquad with q one half
// has the same denominator, (1 + s)^2.
TEST(xover_stage, second_order_crossovers_sum_to_unity_magnitude_with_the_high_side_inverted) {
  for (double f0 : {120.0, 2500.0}) {
    expect_unit_magnitude_sum(g_t::xover_lr2, f0, -1.0);
    expect_unit_magnitude_sum(g_t::xover_biquad_q_half, f0, -1.0);
  }
}

TEST(xover_stage, linkwitz_riley_2nd_equals_the_first_order_kernel_applied_twice) {
  for (bool is_80 : {false, true}) {
    xover_stage_t pair, once;
    pair.design_lp1(float80_t(700), fs);
    once.design_lp1(float80_t(700), fs);
    pair.set_precision(is_80);
    once.set_precision(is_80);
    auto a = noise(3000);
    auto b = a;
    // Three blocks against one run of 3000 frames below: the results agree only if the state of
    // both passes carries over the block borders.
    for (int block = 0; block < 3; ++block) pair.run_first_pair(a.data() + block * 1000, 1000);
    // Copied before the first run, so the second pass starts from cleared state too. A copy taken
    // after it would begin with the first pass's last samples.
    xover_stage_t twice = once;
    once.run_first(b.data(), 3000);
    twice.run_first(b.data(), 3000);
    for (int i = 0; i < 3000; ++i) {
      // Exact equality is possible in the 64-bit form as well, since a double stored in an 80-bit
      // frame between the two passes loses nothing.
      ASSERT_EQ(a[i].l, b[i].l) << i;
      ASSERT_EQ(a[i].r, b[i].r) << i;
    }
  }
}

TEST(xover_stage, compensated_kernels_equal_plain_ones_while_every_sum_is_exact) {
  struct case_t {
    const char* name;
    void (xover_stage_t::*plain)(frame80_t*, int32_t);
    void (xover_stage_t::*comp)(frame80_t*, int32_t);
    double b2, a2;
  } cases[] = {
      {"biquad", &xover_stage_t::run_biquad, &xover_stage_t::run_biquad_comp, 1, 0.25},
      {"first", &xover_stage_t::run_first, &xover_stage_t::run_first_comp, 0, 0},
      {"first pair", &xover_stage_t::run_first_pair, &xover_stage_t::run_first_pair_comp, 0, 0},
  };
  for (const auto& c : cases) {
    for (bool is_80 : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (is_80 ? " 80-bit" : " 64-bit"));
      xover_stage_t p;
      // With these coefficients and small whole inputs each frame adds at most one fraction bit,
      // so twelve frames stay exact even in double. The biquad's left lane starts -4, 13, -14.5:
      // the third value is 1 - 6 - 4 - 6.5 + 1.
      p.set_coefficients(float80_t(1), float80_t(-2), float80_t(c.b2), float80_t(0.5), float80_t(c.a2));
      p.set_precision(is_80);
      xover_stage_t q = p;
      std::vector<frame80_t> a(12);
      for (int i = 0; i < 12; ++i) a[i].l = float80_t((i * 7) % 9 - 4), a[i].r = float80_t((i * 5) % 11 - 5);
      auto b = a;
      (p.*c.plain)(a.data(), 12);
      (q.*c.comp)(b.data(), 12);
      for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(a[i].l, b[i].l) << i;
        EXPECT_EQ(a[i].r, b[i].r) << i;
      }
      // Nothing was rounded, so the error terms must still be zero. Joining the bits of both lanes
      // also rules out -0.0.
      EXPECT_EQ(bits_of(q.c_64.v[0]) | bits_of(q.c_64.v[1]), 0u);
      EXPECT_EQ(q.c_80.l.v, 0.0L);
      EXPECT_EQ(q.c_80.r.v, 0.0L);
    }
  }
}

TEST(xover_stage, the_80_bit_form_keeps_more_digits_than_the_64_bit_form) {
  xover_stage_t s64, s80;
  for (xover_stage_t* s : {&s64, &s80}) s->design_lp2(float80_t(1000), g_t::xover_q_sqrt1_2(), fs);
  s64.set_precision(false);
  auto a = noise(2000);
  auto b = a;
  s64.run_biquad(a.data(), 2000);
  s80.run_biquad(b.data(), 2000);
  int not_double = 0, differ = 0;
  for (int i = 0; i < 2000; ++i) {
    EXPECT_TRUE(is_double_representable(a[i].l) && is_double_representable(a[i].r)) << i;
    not_double += !is_double_representable(b[i].l);
    differ += a[i].l != b[i].l;
    EXPECT_NEAR(static_cast<double>(a[i].l - b[i].l), 0.0, 1e-12);
  }
  // An extended significand has 11 bits more than a double's, so a result fits a double by chance
  // about once in 2048 frames; 1900 of 2000 leaves ample room.
  EXPECT_GT(not_double, 1900);
  EXPECT_GT(differ, 1900);
}

TEST(xover_stage, a_thread_started_at_53_bit_precision_computes_the_80_bit_form_alike) {
  for (bool comp : {false, true}) {
    xover_stage_t here, there;
    for (xover_stage_t* s : {&here, &there}) s->design_hp2(float80_t(300), float80_t(0.8), fs);
    auto a = noise(1000);
    auto b = a;
    comp ? here.run_biquad_comp(a.data(), 1000) : here.run_biquad(a.data(), 1000);
    // The x87 control word belongs to a thread, so the change is confined to this one and ends
    // with it. The join comes before the comparison, which makes b safe to read.
    std::thread([&] {
      // The precision field, bits 8 and 9, is 2 here, which rounds x87 results to 53 bits; the low
      // six bits mask the exceptions. The results can match only if the kernel does not depend on
      // the caller's setting.
      const uint16_t cw = 0x27F;
      asm volatile("fldcw %0" : : "m"(cw) : "memory");
      comp ? there.run_biquad_comp(b.data(), 1000) : there.run_biquad(b.data(), 1000);
    }).join();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a[i].l, b[i].l) << i;
  }
}

TEST(xover_stage, precision_switches_convert_the_state_and_keep_double_values) {
  xover_stage_t s;
  s.x1_80 = {float80_t(0.5), float80_t(-3)};
  s.x2_80 = {float80_t(1e-300), float80_t(1) / float80_t(3)};
  s.y1_80 = {float80_t(7), float80_t()};
  s.c_80 = {float80_t(1) / float80_t(7), float80_t()};
  s.set_precision(false);
  EXPECT_FALSE(s.is_80);
  EXPECT_EQ(s.x1_64.v[1], -3.0);
  EXPECT_EQ(s.x2_64.v[1], 1.0 / 3.0);
  s.x1_80 = {};  // the 80-bit form is no longer read; switching back overwrites it
  // Asking for the current precision must do nothing. Were the state converted again, the cleared
  // x1_80 would replace the 0.5 in x1_64, and the check after switching back would fail.
  s.set_precision(false);
  EXPECT_EQ(s.x1_80.l.v, 0.0L);
  s.set_precision(true);
  EXPECT_EQ(s.x1_80.l.v, 0.5L);
  EXPECT_EQ(s.x2_80.l.v, static_cast<long double>(1e-300));
  // The round trip leaves the double nearest to a third, not the extended value set at the start.
  EXPECT_EQ(s.x2_80.r.v, static_cast<long double>(1.0 / 3.0));
  EXPECT_EQ(s.y1_80.l.v, 7.0L);
  EXPECT_EQ(s.c_80.l, float80_t(1) / float80_t(7));  // error terms stay as they were
}

TEST(xover_stage, flush_tiny_clears_zeros_and_subnormals_and_keeps_normal_values) {
  xover_stage_t s;
  const float80_t sub80 = float80_t::raw(1e-4940L);
  // These two checks guard the test value itself: it must be subnormal in the extended format and
  // yet not zero.
  ASSERT_EQ(sub80.exponent_field(), 0u);
  ASSERT_NE(sub80.v, 0.0L);
  s.x1_80 = {sub80, -float80_t(0)};
  // LDBL_MIN is the smallest normal value, the edge that must survive. 1e-310 is subnormal as a
  // double but normal in the wider exponent range, so it is kept here and cleared in x2_64.
  s.y2_80 = {float80_t::raw(LDBL_MIN), float80_t(1e-310)};
  s.x2_64 = {{1e-310, -0.0}};
  s.y1_64 = {{DBL_MIN, -DBL_MIN}};
  s.c_80 = {sub80, sub80};
  s.c_64 = {{1e-310, 1e-310}};
  const xover_stage_t before = s;
  s.flush_tiny();
  EXPECT_EQ(s.x1_80.l.v, 0.0L);
  EXPECT_FALSE(s.x1_80.l.sign_bit());
  EXPECT_FALSE(s.x1_80.r.sign_bit());
  EXPECT_EQ(s.y2_80.l.v, LDBL_MIN);
  EXPECT_EQ(s.y2_80.r.v, static_cast<long double>(1e-310));  // a normal extended value
  // By value -0.0 equals 0.0; the bits show that the sign was cleared too.
  EXPECT_EQ(bits_of(s.x2_64.v[0]), 0u);
  EXPECT_EQ(bits_of(s.x2_64.v[1]), 0u);
  EXPECT_EQ(s.y1_64.v[0], DBL_MIN);
  EXPECT_EQ(s.y1_64.v[1], -DBL_MIN);
  EXPECT_EQ(s.c_80.l.v, before.c_80.l.v);
  EXPECT_EQ(s.c_64.v[0], 1e-310);
  EXPECT_EQ(s.b0_80, before.b0_80);
}

TEST(xover_stage, a_redesign_changes_only_the_coefficients) {
  xover_stage_t s;
  s.design_lp2(float80_t(1000), float80_t(0.7), fs);
  auto a = noise(500);
  s.run_biquad_comp(a.data(), 500);
  // Running once in each precision gives both forms of the state something a redesign could
  // disturb.
  s.set_precision(false);
  s.run_biquad_comp(a.data(), 500);
  const xover_stage_t before = s;
  s.design_hp2(float80_t(2000), float80_t(0.7), fs);
  s.design_hp1(float80_t(2000), fs);
  // This covers x1_64 and the three pairs that follow it in memory, so moving members in
  // xover_stage_t changes what is compared.
  EXPECT_EQ(std::memcmp(&s.x1_64, &before.x1_64, sizeof(g_t::d2_t) * 4), 0);
  EXPECT_EQ(std::memcmp(&s.c_64, &before.c_64, sizeof(g_t::d2_t)), 0);
  for (auto p : {&xover_stage_t::x1_80, &xover_stage_t::x2_80, &xover_stage_t::y1_80, &xover_stage_t::y2_80,
                 &xover_stage_t::c_80}) {
    // Extended values are compared one by one, because the padding bytes of a long double are
    // unspecified and could differ under memcmp.
    EXPECT_EQ((s.*p).l, (before.*p).l);
    EXPECT_EQ((s.*p).r, (before.*p).r);
  }
  EXPECT_FALSE(s.is_80);
  // Makes sure the redesign took effect; otherwise the checks above would prove nothing.
  EXPECT_NE(s.b0, before.b0);
}

TEST(xover_stage, unknown_section_types_and_empty_blocks_leave_the_frames_untouched) {
  const auto original = noise(64);
  for (uint32_t type : {6u, 7u, 100u, 0xFFFFFFFFu}) {
    // The constructor designs with the unknown type as well, so the design function has to cope
    // with it too.
    side_t side(type, false, 1000, 0.7, true);
    const auto out = side.run(type, false, original);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(out[i].l, original[i].l) << type;
  }
  for (uint32_t type = 0; type <= 5; ++type) {
    for (bool comp : {false, true}) {
      side_t side(type, true, 1000, 0.7, false);
      auto v = original;
      g_t::run_xover_section(type, comp, side.s1, side.s2, v.data(), 0);
      // The frame count is signed: a negative one must count as empty, not turn into a huge
      // unsigned length.
      g_t::run_xover_section(type, comp, side.s1, side.s2, v.data(), -5);
      for (int i = 0; i < 64; ++i) ASSERT_EQ(v[i].r, original[i].r) << type;
      // The state must not move either; x1_64 is the form in use, as the side was built for 64
      // bits.
      EXPECT_EQ(side.s1.x1_64.v[0], 0.0);
    }
  }
}

}  // namespace
