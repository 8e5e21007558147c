// Correction bands: designs, frequency responses, inverse form, ring kernels, flushing and precision switch.
#include "dsp/iir/eq_stage.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <thread>

#include "tests/dsp/dsp_test_support.h"

namespace {

using namespace dsp_test;
using g_t::eq_stage_t;

constexpr double fs = 48000.0;
constexpr int response_frames = 1 << 14;

using kernel_t = void (eq_stage_t::*)(frame80_t*, int32_t, int32_t, int32_t);

// Runs a kernel over a whole buffer taken as a ring starting at frame 0.
std::vector<frame80_t> run(eq_stage_t& s, kernel_t k, std::vector<frame80_t> v) {
  const int32_t n = static_cast<int32_t>(v.size());
  (s.*k)(v.data(), 0, n, n);
  return v;
}

// A band designed by profile type as the DSP does, in the given precision.
eq_stage_t band(uint32_t type, double f0, double p, double gain_db, bool is_80) {
  eq_stage_t s;
  g_t::design_eq_band(s, type, fs, float80_t(f0), float80_t(p), float80_t(gain_db));
  s.set_precision(is_80);
  return s;
}

// The type has to be the one the band was designed for: types 1 to 3 fill slots 1 to 5 for the
// inverse form, types 4 to 7 slots 0 to 4 for the forward one.
std::vector<frame80_t> run_band(eq_stage_t& s, uint32_t type, uint32_t comp, std::vector<frame80_t> v) {
  const int32_t n = static_cast<int32_t>(v.size());
  g_t::run_eq_band(s, type, comp, v.data(), 0, n, n);
  return v;
}

TEST(eq_stage, designs_give_the_worked_coefficients_to_nine_significant_digits) {
  const float80_t q = float80_t::raw(0.7071067811865475244L);
  // Slots 0 to 4 hold b0, b1, b2, a1 and a2, each divided by a0; slot 5 holds a0/b0, the factor of
  // the inverse form. Low pass and notch are read from slot 0, low shelf and peaking from slot 1,
  // as these leave slot 0 alone.
  struct case_t {
    const char* name;
    void (*design)(eq_stage_t&, float80_t q);
    int first;  // first slot of the five worked values
    double want[5];
  } cases[] = {
      {"low pass",
       [](eq_stage_t& s, float80_t q) { s.design_low_pass(fs, float80_t(1000), q); },
       0,
       {0.00391612666, 0.00783225332, 0.00391612666, -1.81534108, 0.831005589}},
      {"low shelf",
       [](eq_stage_t& s, float80_t q) { s.design_low_shelf(fs, float80_t(1000), q, float80_t(-6)); },
       1,
       {-1.78629080, 0.828724834, -1.78086741, 0.802612624, 1.03256248}},
      {"peaking",
       [](eq_stage_t& s, float80_t) { s.design_peaking(fs, float80_t(1000), float80_t(1), float80_t(-6)); },
       1,
       {-1.86120468, 0.907875848, -1.86120468, 0.877264940, 1.03157752}},
      {"notch",
       [](eq_stage_t& s, float80_t) { s.design_notch(fs, float80_t(1000), float80_t(1)); },
       0,
       {0.955762259, -1.89517116, 0.955762259, -1.89517116, 0.911524517}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    eq_stage_t s;
    c.design(s, q);
    for (int i = 0; i < 5; ++i) {
      // Nine digits mean half a unit of the ninth: -1.81534108 may be off by 5e-9, while
      // 0.00391612666 may be off by just 5e-12.
      EXPECT_TRUE(same_to_digits(static_cast<double>(s.c80[c.first + i]), c.want[i], 9))
          << "c" << c.first + i << " = " << static_cast<double>(s.c80[c.first + i]);
    }
  }
}

TEST(eq_stage, every_design_stores_the_nearest_double_in_both_lanes_and_leaves_other_slots) {
  for (uint32_t type = 1; type <= 7; ++type) {
    eq_stage_t s;
    // Markers for the slots a design must not touch: slot 0 for the gain bands 1 to 3, slot 5 for
    // types 4 to 7. They have to be in place before the design runs.
    s.set_slot(0, float80_t(42));
    s.set_slot(5, float80_t(43));
    g_t::design_eq_band(s, type, fs, float80_t(3000), float80_t(1.3), float80_t(4.5));
    for (int i = 0; i < eq_stage_t::slot_count; ++i) {
      EXPECT_EQ(bits_of(s.c64[i]), bits_of(static_cast<double>(s.c80[i]))) << type << " c" << i;
      EXPECT_EQ(bits_of(s.c64x2[i].v[0]), bits_of(s.c64[i]));
      EXPECT_EQ(bits_of(s.c64x2[i].v[1]), bits_of(s.c64[i]));
    }
    const bool inverse = type <= 3;
    EXPECT_EQ(s.c80[inverse ? 0 : 5].v, inverse ? 42.0L : 43.0L) << type;
  }
}

// At 0 dB the amplitude is 1 and numerator and denominator are the same polynomial. Exact equality
// matters, because a difference in the last bit would leave a small filter where the band should
// pass its input. A gain of -0.0 must give the same amplitude of 1.
TEST(eq_stage, zero_gain_bands_have_equal_numerator_and_denominator) {
  for (uint32_t type : {1u, 2u, 3u}) {
    for (double gain : {0.0, -0.0}) {
      eq_stage_t s;
      g_t::design_eq_band(s, type, fs, float80_t(500), float80_t(0.9), float80_t(gain));
      EXPECT_EQ(s.c80[5].v, 1.0L) << type;
      EXPECT_EQ(s.c80[1], s.c80[3]) << type;
      EXPECT_EQ(s.c80[2], s.c80[4]) << type;
    }
  }
}

TEST(eq_stage, notch_band_pass_and_quarter_rate_low_pass_have_their_symmetries) {
  eq_stage_t notch, bp, lp;
  notch.design_notch(fs, float80_t(2000), float80_t(0.5));
  EXPECT_EQ(notch.c80[0], notch.c80[2]);
  EXPECT_EQ(notch.c80[1], notch.c80[3]);
  bp.design_band_pass(fs, float80_t(2000), float80_t(0.5));
  EXPECT_EQ(bp.c80[1].v, 0.0L);
  EXPECT_FALSE(bp.c80[1].sign_bit());
  EXPECT_EQ(bp.c80[2].v, -bp.c80[0].v);
  lp.design_low_pass(fs, float80_t(fs / 4), float80_t(0.7));
  // At fs/4 the cosine is 0 up to the rounding of pi, so a1 is tiny rather than exactly zero. Then
  // b0 is 0.5 / (1 + alpha) with alpha = 1 / (2 * 0.7) = 0.714, which gives 0.2917.
  EXPECT_LT(std::fabs(static_cast<double>(lp.c80[3])), 1e-18);
  EXPECT_EQ(lp.c80[0], lp.c80[2]);
  EXPECT_NEAR(static_cast<double>(lp.c80[0]), 0.5 / (1 + 1 / 1.4), 1e-15);
}

TEST(eq_stage, a_new_stage_is_a_flat_band_in_80_bit_form) {
  eq_stage_t s;
  EXPECT_TRUE(s.is_80);
  EXPECT_EQ(s.c80[0].v, 0.0L);
  EXPECT_EQ(s.c64[0], 0.0);
  EXPECT_EQ(s.c80[5].v, 1.0L);
  EXPECT_EQ(bits_of(s.err64[2].sign_mask.v[1]), 0x8000000000000000ull);
  const auto in = noise(4000);
  // In 80-bit form the sums round, and the band's recursion (poles near the unit circle) keeps the errors.
  const auto out80 = run(s, &eq_stage_t::run_inverse, in);
  for (int i = 0; i < 4000; ++i) ASSERT_NEAR(static_cast<double>(out80[i].l - in[i].l), 0.0, 1e-14) << i;
  // In 64-bit form every double input comes back unchanged.
  eq_stage_t s64;
  s64.set_precision(false);
  const auto out64 = run(s64, &eq_stage_t::run_inverse, in);
  for (int i = 0; i < 4000; ++i) {
    ASSERT_EQ(out64[i].l, in[i].l) << i;
    ASSERT_EQ(out64[i].r, in[i].r) << i;
  }
}

// Analog prototypes of the bands; the designs are their bilinear transforms prewarped at f0.
struct analog_band_t {
  double a, q;  // amplitude A (A^2 = linear gain) and Q
  cplx den(cplx s) const { return s * s + s / q + 1.0; }
  cplx low_pass(cplx s) const { return 1.0 / den(s); }
  cplx high_pass(cplx s) const { return s * s / den(s); }
  cplx band_pass(cplx s) const { return (s / q) / den(s); }
  cplx notch(cplx s) const { return (s * s + 1.0) / den(s); }
  // At s = j this is A^2: 6 dB give A = 10^(6/40) = 1.4125 and A^2 = 1.995, the linear gain. Far
  // from the corner, at s = 0 and at infinity, it is 1.
  cplx peaking(cplx s) const { return (s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0); }
  // The low shelf is A^2 at s = 0 and 1 at infinity; the high shelf below has the two ends
  // exchanged.
  cplx low_shelf(cplx s) const {
    const double k = std::sqrt(a) / q;
    return a * (s * s + k * s + a) / (a * s * s + k * s + 1.0);
  }
  cplx high_shelf(cplx s) const {
    const double k = std::sqrt(a) / q;
    return a * (a * s * s + k * s + 1.0) / (s * s + k * s + a);
  }
};

// Q of a bandwidth in octaves: 1/Q = 2 sinh(ln2/2 * bw * w0 / sin w0).
double q_of_bw(double f0, double bw) {
  // The factor w0 / sin w0 makes up for the narrowing of bands by the bilinear transform towards
  // half the rate. One octave at 1000 Hz has w0 = 0.1309 and a factor of 1.0029, which gives a Q
  // of about 1.41.
  const double w0 = 2 * pi * f0 / fs;
  return 1 / (2 * std::sinh(std::log(2.0) / 2 * bw * w0 / std::sin(w0)));
}

TEST(eq_stage, measured_band_responses_match_the_analytic_ones_at_many_frequencies) {
  struct case_t {
    uint32_t type;
    double f0, p, gain_db;
    cplx (analog_band_t::*want)(cplx) const;
  } cases[] = {
      {g_t::eq_low_shelf, 200, 0.7, 6, &analog_band_t::low_shelf},
      {g_t::eq_low_shelf, 1000, 1.2, -9, &analog_band_t::low_shelf},
      {g_t::eq_high_shelf, 4000, 0.7, 4, &analog_band_t::high_shelf},
      {g_t::eq_high_shelf, 8000, 0.5, -12, &analog_band_t::high_shelf},
      {g_t::eq_peaking, 1000, 1, 6, &analog_band_t::peaking},
      {g_t::eq_peaking, 300, 0.3, -10, &analog_band_t::peaking},
      {g_t::eq_band_pass, 2000, 1, 0, &analog_band_t::band_pass},
      {g_t::eq_notch, 1000, 0.5, 0, &analog_band_t::notch},
      {g_t::eq_low_pass, 3000, 0.7071, 0, &analog_band_t::low_pass},
      {g_t::eq_high_pass, 150, 1.5, 0, &analog_band_t::high_pass},
  };
  for (const auto& c : cases) {
    const bool bw_form = c.type >= 3 && c.type <= 5;
    const analog_band_t analog{std::pow(10.0, c.gain_db / 40), bw_form ? q_of_bw(c.f0, c.p) : c.p};
    for (bool is_80 : {false, true}) {
      for (uint32_t comp : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.f0
                                        << (is_80 ? " 80-bit" : " 64-bit") << (comp ? " comp" : ""));
        eq_stage_t s = band(c.type, c.f0, c.p, c.gain_db, is_80);
        const auto h = run_band(s, c.type, comp, impulse(response_frames));
        for (double f : test_frequencies(fs, c.f0)) {
          const cplx want = (analog.*c.want)(analog_s(f, c.f0, fs));
          // The bound is relative for responses above 1 and absolute below, as a purely relative
          // one would ask for an exact zero at the centre of the notch.
          EXPECT_LT(std::abs(response_at(h, f, fs) - want), 1e-9 * std::max(1.0, std::abs(want)))
              << f << " Hz";
        }
      }
    }
  }
}

TEST(eq_stage, inverse_form_with_the_negated_gain_equals_the_forward_section_with_the_gain) {
  struct case_t {
    void (eq_stage_t::*design)(double, float80_t, float80_t, float80_t);
    double f0, p;
  } cases[] = {
      {&eq_stage_t::design_low_shelf, 120, 0.7},
      {&eq_stage_t::design_high_shelf, 6000, 1.0},
      {&eq_stage_t::design_peaking, 900, 1.5},
  };
  for (const auto& c : cases) {
    for (double g : {-12.0, -3.0, 2.5, 9.0}) {
      for (bool is_80 : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.f0 << " Hz, " << g << " dB" << (is_80 ? " 80-bit" : " 64-bit"));
        eq_stage_t inverse, forward;
        (inverse.*c.design)(fs, float80_t(c.f0), float80_t(c.p), -float80_t(g));
        // The same section designed for +g, run directly: b0/a0 is the reciprocal of the stored a0/b0.
        (forward.*c.design)(fs, float80_t(c.f0), float80_t(c.p), float80_t(g));
        // The gain designs leave slot 0 at the 0 of a new stage, so the forward kernel would have
        // no b0 without this line.
        forward.set_slot(0, float80_t(1) / forward.c80[5]);
        inverse.set_precision(is_80);
        forward.set_precision(is_80);
        const auto in = noise(6000);
        const auto a = run(inverse, &eq_stage_t::run_inverse, in);
        const auto b = run(forward, &eq_stage_t::run_forward, in);
        double worst = 0;
        for (int i = 0; i < 6000; ++i) {
          worst = std::max(worst, std::fabs(static_cast<double>(a[i].l - b[i].l)));
          worst = std::max(worst, std::fabs(static_cast<double>(a[i].r - b[i].r)));
        }
        EXPECT_LT(worst, 1e-12);
      }
    }
  }
}

TEST(eq_stage, forward_low_pass_impulse_response_starts_with_the_direct_form_values_per_channel) {
  eq_stage_t s;
  s.design_low_pass(fs, float80_t(1000), float80_t(0.7));
  const auto h = run(s, &eq_stage_t::run_forward, impulse(4));
  // A new stage is in 80-bit form with empty history, so frame 0 is b0 * 1 and frame 1 is b1 - a1
  // * b0. The right channel stays zero, which shows that the left one does not leak into it.
  EXPECT_EQ(h[0].l, s.c80[0]);
  EXPECT_EQ(h[1].l, s.c80[1] - s.c80[3] * s.c80[0]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(h[i].r.v, 0.0L) << i;
}

TEST(eq_stage, kernels_wrap_around_the_ring_with_the_history_running_across) {
  const kernel_t kernels[] = {&eq_stage_t::run_forward, &eq_stage_t::run_forward_comp,
                              &eq_stage_t::run_inverse, &eq_stage_t::run_inverse_comp};
  for (kernel_t k : kernels) {
    for (bool is_80 : {false, true}) {
      // The peaking design fills slots 1 to 5 and the low pass then overwrites 0 to 4, leaving
      // slot 5. All six slots are set that way, so one stage serves the forward and the inverse
      // kernels.
      eq_stage_t ring_stage = band(g_t::eq_peaking, 2000, 1, 5, is_80);
      ring_stage.design_low_pass(fs, float80_t(2000), float80_t(0.8));
      eq_stage_t line_stage = ring_stage;
      const int size = 10;
      auto ring = noise(size);
      const auto original = ring;
      // The same four frames, in call order, as a plain block.
      std::vector<frame80_t> line = {ring[size - 2], ring[size - 1], ring[0], ring[1]};
      (ring_stage.*k)(ring.data(), size - 2, size, 4);
      (line_stage.*k)(line.data(), 0, 4, 4);
      // The kernels take the start, the ring size and the count: 8, 10 and 4 cover frames 8, 9, 0
      // and 1.
      const int order[] = {size - 2, size - 1, 0, 1};
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ring[order[i]].l, line[i].l) << i;
        EXPECT_EQ(ring[order[i]].r, line[i].r) << i;
      }
      for (int i = 2; i < size - 2; ++i) EXPECT_EQ(ring[i].l, original[i].l) << i;
    }
  }
}

TEST(eq_stage, plain_kernels_flush_tiny_delay_values_and_compensated_ones_leave_them) {
  const float80_t sub80 = float80_t::raw(1e-4940L);
  for (bool is_80 : {false, true}) {
    for (bool comp : {false, true}) {
      eq_stage_t s;
      // The switch comes before the values are planted, since set_precision converts delay values
      // from one form to the other and could overwrite them.
      s.set_precision(is_80);
      // The smallest normal value is the limit: 1e-4940 and 1e-310 lie below it in their formats
      // and are flushed, while LDBL_MIN and DBL_MIN stay. Negative zero becomes +0.0. Both forms
      // are planted because the plain kernel flushes both, whichever one is active.
      s.d80[3] = {sub80, -float80_t(0)};
      s.d80[1] = {float80_t::raw(LDBL_MIN), float80_t()};
      s.d64[3] = {{1e-310, -0.0}};
      s.d64[1] = {{DBL_MIN, 0.0}};
      std::vector<frame80_t> ring(4);
      // Count 0: the frames stay, the plain kernel still flushes.
      comp ? s.run_inverse_comp(ring.data(), 0, 4, 0) : s.run_inverse(ring.data(), 0, 4, 0);
      for (const auto& f : ring) EXPECT_EQ(f.l.v, 0.0L);
      if (comp) {
        EXPECT_EQ(s.d80[3].l, sub80);
        EXPECT_EQ(s.d64[3].v[0], 1e-310);
      } else {
        EXPECT_EQ(bits_of(s.d64[3].v[0]) | bits_of(s.d64[3].v[1]), 0u);
        EXPECT_EQ(s.d80[3].l.v, 0.0L);
        EXPECT_FALSE(s.d80[3].r.sign_bit());
      }
      EXPECT_EQ(s.d80[1].l.v, LDBL_MIN);
      EXPECT_EQ(s.d64[1].v[0], DBL_MIN);
    }
  }
}

TEST(eq_stage, precision_switches_convert_delay_values_and_keep_every_error_term) {
  eq_stage_t s;
  s.d80[0] = {float80_t(0.25), float80_t(1) / float80_t(3)};
  s.d80[3] = {float80_t(-1e-300), float80_t(12345)};
  for (int i = 0; i < 3; ++i) {
    s.err80[i] = {float80_t(i + 1) / float80_t(7), float80_t(-i)};
    s.err64[i].e = {{1e-20 * (i + 1), -1e-21}};
  }
  const eq_stage_t before = s;
  s.set_precision(false);
  // Going to 64 bits rounds 1/3 to a double, and going back cannot restore the lost digits; values
  // that were doubles from the start return unchanged. The 80-bit and 64-bit errors are kept
  // apart, and the switch converts neither.
  EXPECT_EQ(s.d64[0].v[1], 1.0 / 3.0);
  s.set_precision(true);
  EXPECT_EQ(s.d80[0].l.v, 0.25L);
  EXPECT_EQ(s.d80[3].l.v, static_cast<long double>(-1e-300));
  EXPECT_EQ(s.d80[3].r.v, 12345.0L);
  EXPECT_EQ(s.d80[0].r.v, static_cast<long double>(1.0 / 3.0));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.err80[i].l, before.err80[i].l);
    EXPECT_EQ(s.err80[i].r, before.err80[i].r);
    EXPECT_EQ(s.err64[i].e.v[0], before.err64[i].e.v[0]);
  }
}

TEST(eq_stage, compensated_kernels_equal_plain_ones_while_every_sum_is_exact) {
  const std::pair<kernel_t, kernel_t> pairs[] = {{&eq_stage_t::run_forward, &eq_stage_t::run_forward_comp},
                                                 {&eq_stage_t::run_inverse, &eq_stage_t::run_inverse_comp}};
  for (const auto& [plain, comp] : pairs) {
    for (bool is_80 : {false, true}) {
      eq_stage_t p;
      // The coefficients are powers of two apart from their sign and the inputs are small
      // integers, so over twelve frames the products and sums fit into 53 bits without rounding.
      // The error terms then stay zero and the compensated kernel has nothing to correct. Other
      // coefficients or a longer run could break this.
      const double c[] = {1, -2, 1, 0.5, 0.25, 2};
      for (int i = 0; i < 6; ++i) p.set_slot(i, float80_t(c[i]));
      p.set_precision(is_80);
      eq_stage_t q = p;
      std::vector<frame80_t> in(12);
      for (int i = 0; i < 12; ++i)
        in[i].l = float80_t((i * 7) % 9 - 4), in[i].r = float80_t((i * 5) % 11 - 5);
      const auto a = run(p, plain, in);
      const auto b = run(q, comp, in);
      for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(a[i].l, b[i].l) << i;
        EXPECT_EQ(a[i].r, b[i].r) << i;
      }
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bits_of(q.err64[i].e.v[0]) | bits_of(q.err64[i].e.v[1]), 0u);
        EXPECT_EQ(q.err80[i].l.v, 0.0L);
        EXPECT_EQ(q.err80[i].r.v, 0.0L);
      }
    }
  }
}

TEST(eq_stage, the_64_bit_form_writes_doubles_and_the_80_bit_form_keeps_more_digits) {
  for (uint32_t comp : {0u, 1u}) {
    eq_stage_t s64 = band(g_t::eq_peaking, 700, 1, 6, false);
    eq_stage_t s80 = band(g_t::eq_peaking, 700, 1, 6, true);
    const auto in = noise(2000);
    const auto a = run_band(s64, g_t::eq_peaking, comp, in);
    const auto b = run_band(s80, g_t::eq_peaking, comp, in);
    int not_double = 0;
    for (int i = 0; i < 2000; ++i) {
      ASSERT_TRUE(is_double_representable(a[i].l) && is_double_representable(a[i].r)) << i;
      // An extended significand has 64 bits, 11 more than a double's 53, so a result has all of
      // the extra bits zero by chance about once in 2048. Of 2000 frames about one is expected,
      // which leaves 1900 a wide margin.
      not_double += !is_double_representable(b[i].l);
      EXPECT_NEAR(static_cast<double>(a[i].l - b[i].l), 0.0, 1e-12);
    }
    EXPECT_GT(not_double, 1900);
  }
}

TEST(eq_stage, a_thread_started_at_53_bit_precision_computes_the_80_bit_form_alike) {
  for (uint32_t comp : {0u, 1u}) {
    eq_stage_t here = band(g_t::eq_high_shelf, 5000, 0.7, -4, true);
    eq_stage_t there = here;
    const auto in = noise(1000);
    const auto a = run_band(here, g_t::eq_high_shelf, comp, in);
    std::vector<frame80_t> b;
    std::thread([&] {
      // The x87 precision setting belongs to a thread, so the change ends with this one and cannot
      // disturb other tests. The band has to set extended precision itself, or its results would
      // be rounded to 53 bits and differ.
      const uint16_t cw = 0x27F;
      asm volatile("fldcw %0" : : "m"(cw) : "memory");
      b = run_band(there, g_t::eq_high_shelf, comp, in);
    }).join();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a[i].l, b[i].l) << i;
  }
}

TEST(eq_stage, band_types_choose_the_form_and_the_compensation_flag_the_variant) {
  struct case_t {
    uint32_t type;
    kernel_t plain, comp;  // null: the band runs nothing
  } cases[] = {
      {0, nullptr, nullptr},
      {1, &eq_stage_t::run_inverse, &eq_stage_t::run_inverse_comp},
      {3, &eq_stage_t::run_inverse, &eq_stage_t::run_inverse_comp},
      {4, &eq_stage_t::run_forward, &eq_stage_t::run_forward_comp},
      {7, &eq_stage_t::run_forward, &eq_stage_t::run_forward_comp},
      {8, nullptr, nullptr},
      {0xFFFFFFFFu, nullptr, nullptr},
  };
  const auto in = noise(300);
  for (const auto& c : cases) {
    for (uint32_t comp : {0u, 1u, 2u}) {
      for (bool is_80 : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << " comp " << comp << (is_80 ? " 80-bit" : " 64-bit"));
        eq_stage_t s = band(c.type <= 7 ? c.type : 6, 1500, 0.8, 3, is_80);
        eq_stage_t direct = s;
        const auto got = run_band(s, c.type, comp, in);
        // A nonzero flag selects the compensated kernel, hence the case of 2. With a null kernel
        // the expected output is the input itself.
        const kernel_t k = comp ? c.comp : c.plain;
        const auto want = k ? run(direct, k, in) : in;
        for (int i = 0; i < 300; ++i) ASSERT_EQ(got[i].l, want[i].l) << i;
      }
    }
  }
}

TEST(eq_stage, a_redesign_keeps_the_delay_values) {
  eq_stage_t s = band(g_t::eq_low_shelf, 100, 0.7, 3, true);
  // The compensated kernel fills the error terms as well, so the comparison below covers values
  // that are not all zero.
  run_band(s, g_t::eq_low_shelf, 1, noise(200));
  const eq_stage_t before = s;
  g_t::design_eq_band(s, g_t::eq_high_pass, fs, float80_t(300), float80_t(0.7), float80_t(0));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.d80[i].l, before.d80[i].l);
    EXPECT_EQ(s.d80[i].r, before.d80[i].r);
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.err80[i].l, before.err80[i].l);
  // Without a changed coefficient the test would also pass for a redesign that did nothing.
  EXPECT_NE(s.c80[1], before.c80[1]);
}

}  // namespace
