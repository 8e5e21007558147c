// The 64-bit sections and bands run as chains over doubles, alone and inside the DSP object, against the
// same sections and bands run one after another over extended frames; test thread.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dsp/iir/chain64.h"
#include "dsp/iir/eq_stage.h"
#include "dsp/iir/xover_stage.h"
#include "tests/dsp/dsp_test_support.h"
#include "tests/dsp/pipeline_test_support.h"

namespace {

using dsp_test::float80_t;
using dsp_test::frame80_t;
using g_t::d2_t;

constexpr double fs = 48000.0;
// Lengths that leave every kernel group its short and its long ways through the block.
const int32_t block_lengths[] = {1, 2, 3, 4, 5, 97, 480, 7};

// Compares the ten bytes an x87 extended value occupies and leaves out the padding of the long
// double, whose contents are unspecified. Comparing bytes is stricter than ==: +0.0 and -0.0 count
// as different, while a NaN matches a NaN of the same bits.
bool same_bits(float80_t a, float80_t b) { return std::memcmp(&a.v, &b.v, 10) == 0; }

// Noise, then silence and values so small that the plain kernels flush their state.
std::vector<frame80_t> test_signal() {
  std::vector<frame80_t> v = dsp_test::noise(600);
  // Every seventh left sample is 1e-310, below the smallest normal double of about 2.2e-308, and
  // the rest are +0.0. The right channel is -0.0 throughout, so a path that loses the sign of zero
  // shows up in same_bits.
  for (int i = 0; i < 200; ++i) v.push_back(frame80_t{float80_t(i % 7 ? 0.0 : 1e-310), float80_t(-0.0)});
  return v;
}

// Runs `chained` over the signal block by block as doubles and `staged` over extended frames, and expects
// the same bits in every frame.
template <class chained_t, class staged_t>
void expect_same_frames(const std::string& what, chained_t chained, staged_t staged) {
  // Each sample of the signal is a widened double, the noise being a 32-bit integer over 2^31, so
  // frames_to_d2 rounds nothing and both runs start from equal input. The same two callables serve
  // all blocks, which carries the filter history from block to block.
  std::vector<frame80_t> a = test_signal(), b = a;
  std::vector<d2_t> x(a.size());
  size_t at = 0;
  for (int i = 0; at < a.size(); ++i) {
    // The eight lengths add up to 599 and the signal has 800 frames. The second round therefore
    // runs 1, 2, 3, 4, 5 and 97 frames up to frame 711, and the last block is cut from 480 to the
    // remaining 89.
    const int32_t n = std::min<int32_t>(block_lengths[i % 8], static_cast<int32_t>(a.size() - at));
    g_t::frames_to_d2(a.data() + at, x.data(), n);
    chained(x.data(), n);
    g_t::d2_to_frames(x.data(), a.data() + at, n);
    staged(b.data() + at, n);
    at += n;
  }
  for (size_t k = 0; k < a.size(); ++k)
    ASSERT_TRUE(same_bits(a[k].l, b[k].l) && same_bits(a[k].r, b[k].r)) << what << ", frame " << k;
}

TEST(chain64, crossover_chains_give_the_frames_of_their_sections_run_one_after_another) {
  struct side_t {
    uint32_t type;
    bool comp;
  };
  struct case_t {
    const char* what;
    std::vector<side_t> sides;  // high-pass at 300 Hz, then low-pass at 3 kHz
  } cases[] = {
      {"LR4 both sides", {{g_t::xover_lr4, false}, {g_t::xover_lr4, false}}},
      {"LR4 both sides, compensated", {{g_t::xover_lr4, true}, {g_t::xover_lr4, true}}},
      {"LR4 plain then compensated", {{g_t::xover_lr4, false}, {g_t::xover_lr4, true}}},
      {"first order then biquad", {{g_t::xover_first_order, false}, {g_t::xover_biquad, false}}},
      {"LR2 pair then compensated first order", {{g_t::xover_lr2, false}, {g_t::xover_first_order, true}}},
      {"compensated LR2 then LR4", {{g_t::xover_lr2, true}, {g_t::xover_lr4, false}}},
      {"one biquad", {{g_t::xover_biquad_q_half, false}}},
  };
  for (const case_t& c : cases) {
    // A section takes two stages, [i][0] and [i][1]. The chain and the reference have separate
    // sets, since a run advances a stage's history and a shared stage would carry one run into the
    // other.
    g_t::xover_stage_t chain_stages[2][2], stages[2][2];
    g_t::xover_chain64_t chain;
    for (size_t i = 0; i < c.sides.size(); ++i) {
      for (auto* s : {chain_stages[i], stages[i]}) {
        g_t::design_xover_section(c.sides[i].type, i == 0, float80_t(i == 0 ? 300.0 : 3000.0), float80_t(0.9),
                                  fs, s[0], s[1]);
        s[0].set_precision(false);
        s[1].set_precision(false);
      }
      chain.add_section(c.sides[i].type, c.sides[i].comp, chain_stages[i][0], chain_stages[i][1]);
    }
    expect_same_frames(
        c.what, [&](d2_t* x, int32_t n) { chain.run(x, n); },
        [&](frame80_t* f, int32_t n) {
          for (size_t i = 0; i < c.sides.size(); ++i)
            g_t::run_xover_section(c.sides[i].type, c.sides[i].comp, stages[i][0], stages[i][1], f, n);
        });
  }
}

TEST(chain64, band_chains_give_the_frames_of_their_bands_run_one_after_another) {
  struct case_t {
    const char* what;
    std::vector<uint32_t> types;  // per band; 0 runs nothing
    std::vector<uint32_t> comp;
  } cases[] = {
      {"eight peaking bands", {3, 3, 3, 3, 3, 3, 3, 3}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"eight compensated low passes", {6, 6, 6, 6, 6, 6, 6, 6}, {1, 1, 1, 1, 1, 1, 1, 1}},
      {"every type, some compensated", {1, 2, 3, 4, 5, 6, 7, 3}, {0, 1, 0, 1, 1, 0, 0, 1}},
      {"gaps and five bands", {3, 0, 3, 3, 0, 3, 3, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"types past the list run forward, negative ones inverse", {9, 0x80000001u, 3}, {0, 0, 1}},
  };
  for (const case_t& c : cases) {
    const size_t count = c.types.size();
    std::vector<g_t::eq_stage_t> chain_stages(count), stages(count);
    g_t::eq_chain64_t chain;
    for (size_t k = 0; k < count; ++k) {
      for (auto* s : {&chain_stages[k], &stages[k]}) {
        // Types past the list have no design of their own; they keep a peaking band's.
        const uint32_t design = c.types[k] >= 1 && c.types[k] <= 7 ? c.types[k] : 3;
        g_t::design_eq_band(*s, design, fs, float80_t(100.0 + 900.0 * k), float80_t(0.8), float80_t(k % 2 ? 4.0 : -5.0));
        s->set_precision(false);
      }
      chain.add_band(chain_stages[k], c.types[k], c.comp[k]);
    }
    expect_same_frames(
        c.what, [&](d2_t* x, int32_t n) { chain.run(x, n); },
        [&](frame80_t* f, int32_t n) {
          for (size_t k = 0; k < count; ++k) {
            // The form is chosen by hand because run_eq_band runs nothing for types such as 8. As
            // a signed number 9 is above 3 and runs forward, while 0x80000001 is -2147483647 and
            // runs inverse. Type 0 needs its own exit, or the comparison would send it to the
            // inverse form.
            const uint32_t t = c.types[k];
            if (t == 0) continue;
            g_t::eq_stage_t& s = stages[k];
            if (static_cast<int32_t>(t) > 3)
              c.comp[k] ? s.run_forward_comp(f, 0, n, n) : s.run_forward(f, 0, n, n);
            else
              c.comp[k] ? s.run_inverse_comp(f, 0, n, n) : s.run_inverse(f, 0, n, n);
          }
        });
  }
}

// The DSP object in 64-bit form: each output pair carries, bit for bit, its way's input filtered by the
// way's sections and then by the pair's bands, one after another over extended frames.
TEST(chain64, the_64_bit_pipeline_equals_its_sections_and_bands_run_one_after_another) {
  ch_div_params_t p = dsp_test::base_profile(4);
  p.acc = 0;
  const int64_t e14 = 100'000'000'000'000, e16 = 10'000'000'000'000'000, e18 = dsp_test::e18;
  const int64_t edges[3] = {150, 1200, 6000};
  const uint32_t hp_types[4] = {5, 5, 1, 4}, lp_types[4] = {5, 5, 0, 3};
  for (int w = 0; w < 4; ++w) {
    p.hp_filter_types[w] = hp_types[w];
    p.lp_filter_types[w] = lp_types[w];
    p.hp_enable[w] = w > 0;
    p.lp_enable[w] = w < 3;
    p.hp_option[w] = w == 2;
    // Values are fixed-point integers with `digits` decimals: 1200 * 10^14 with 14 digits is 1200
    // Hz. Fourteen digits leave room for 20000 Hz as 2 * 10^18, whereas 18 digits would overflow
    // int64_t. The disabled outer edges still get ordinary frequencies.
    p.hp_xover.value[w] = (w > 0 ? edges[w - 1] : 20) * e14;
    p.lp_xover.value[w] = (w < 3 ? edges[w] : 20000) * e14;
    p.hp_xover.digits[w] = p.lp_xover.digits[w] = 14;
  }
  // Pair 0 all peaking (two groups of four), the others mixed and partly compensated.
  const uint32_t types[4][8] = {
      {3, 3, 3, 3, 3, 3, 3, 3}, {1, 2, 3, 4, 5, 6, 7, 3}, {6, 6, 6, 0, 3, 3, 3, 3}, {7, 0, 0, 0, 0, 0, 0, 2}};
  for (int k = 0; k < 8; ++k)
    for (int q = 0; q < 4; ++q) {
      p.eq_ls[k].type[q] = types[q][k];
      p.eq_ls_opt[k][q] = q == 1 && k % 3 == 0;
      p.eq_ls[k].freq.value[q] = (60 + 700 * k + 50 * q) * e16 / 100;
      p.eq_ls[k].freq.digits[q] = 14;
      p.eq_ls[k].gain.value[q] = (k % 2 ? 3 : -4) * e18;
    }
  auto dsp = dsp_test::prepared(p);
  const dsp_test::pcm_t in = dsp_test::stereo_noise(6000);
  const std::vector<uint8_t> out = dsp_test::run_blocks(*dsp, in, true, {480, 1, 77, 4096, 3});

  auto fixed = [](int64_t v, uint32_t d) { return float80_t::from_fixed(v, static_cast<int32_t>(d)); };
  // The reference is designed from the profile the object holds, not from p, because values can be
  // brought into range when the object takes them.
  const ch_div_params_t& q = dsp->current_params();
  for (int w = 0; w < 4; ++w) {
    std::vector<frame80_t> way(in.size() / 2);
    // The scale is a double literal widened to 80 bits and the product is formed in extended
    // precision; a long double literal would have other low digits and could change the input's
    // last bits.
    const float80_t c = float80_t(4.65661287524e-10);
    for (size_t k = 0; k < way.size(); ++k) way[k] = frame80_t{float80_t(in[2 * k]) * c, float80_t(in[2 * k + 1]) * c};
    // Stages 0 and 2 form the high-pass section and stages 1 and 3 the low-pass one, so each pair
    // must be passed to the design and to the run in the same order.
    g_t::xover_stage_t s[4];
    g_t::design_xover_section(q.hp_filter_types[w], true, fixed(q.hp_xover.value[w], q.hp_xover.digits[w]),
                              fixed(q.hp_q.value[w], q.hp_q.digits[w]), fs, s[0], s[2]);
    g_t::design_xover_section(q.lp_filter_types[w], false, fixed(q.lp_xover.value[w], q.lp_xover.digits[w]),
                              fixed(q.lp_q.value[w], q.lp_q.digits[w]), fs, s[1], s[3]);
    for (auto& one : s) one.set_precision(false);
    const int32_t n = static_cast<int32_t>(way.size());
    if (q.hp_enable[w]) g_t::run_xover_section(q.hp_filter_types[w], q.hp_option[w] != 0, s[0], s[2], way.data(), n);
    if (q.lp_enable[w]) g_t::run_xover_section(q.lp_filter_types[w], q.lp_option[w] != 0, s[1], s[3], way.data(), n);
    for (int k = 0; k < 8; ++k) {
      const uint32_t t = q.eq_ls[k].type[w];
      const bool uses_bw = t == 3 || t == 4 || t == 5;
      const g_t::fixed4_t& pq = uses_bw ? q.eq_ls_bw[k] : q.eq_ls[k].q;
      // The band is new for each k and filters all 6000 frames in one call, while the object got
      // the same input in uneven blocks; equal bits therefore also show that block borders leave
      // no trace.
      g_t::eq_stage_t band;
      g_t::design_eq_band(band, t, fs, fixed(q.eq_ls[k].freq.value[w], q.eq_ls[k].freq.digits[w]),
                          fixed(pq.value[w], pq.digits[w]), fixed(q.eq_ls[k].gain.value[w], q.eq_ls[k].gain.digits[w]));
      band.set_precision(false);
      g_t::run_eq_band(band, t, q.eq_ls_opt[k][w], way.data(), 0, n, n);
    }
    for (int side = 0; side < 2; ++side) {
      // Way w fills output channels 2w and 2w + 1, left before right, so way 3 is read from
      // channels 6 and 7 of 8.
      const std::vector<long double> got = dsp_test::channel80(out, 8, 2 * w + side);
      ASSERT_EQ(got.size(), way.size());
      for (size_t k = 0; k < way.size(); ++k)
        ASSERT_TRUE(same_bits(float80_t::raw(got[k]), side ? way[k].r : way[k].l))
            << "way " << w << " side " << side << " frame " << k;
    }
  }
}

}  // namespace
