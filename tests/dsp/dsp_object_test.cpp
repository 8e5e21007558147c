// The DSP object's formats, profile changes, range checks, status text and a profile read from disk;
// test thread.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/object/profile_checks.h"
#include "tests/dsp/pipeline_test_support.h"
#include "tests/support/sandbox.h"

namespace {

using namespace dsp_test;

// The channel count is the highest enabled channel plus one, not the number enabled: channel 3
// alone gives four channels with mask 0x8. Channels 0 to 5 take mask bits 0 to 5, but 6 and 7 take
// bits 9 and 10, so the two together give 0x600. The cases with two channels or fewer keep the
// plain PCM form.
TEST(dsp_object, output_formats_follow_the_enabled_channels) {
  struct case_t {
    std::vector<int> enabled;
    uint32_t bits;
    int channels;
    WORD tag, cb_size;
    uint32_t mask;
  } cases[] = {
      {{0, 1}, 16, 2, WAVE_FORMAT_PCM, 0, 0},
      {{0}, 24, 1, WAVE_FORMAT_PCM, 0, 0},
      {{0, 1, 4, 5}, 24, 6, WAVE_FORMAT_EXTENSIBLE, 22, 0x33},
      {{3}, 16, 4, WAVE_FORMAT_EXTENSIBLE, 22, 0x8},
      {{0, 1, 2, 3, 4, 5, 6, 7}, 32, 8, WAVE_FORMAT_EXTENSIBLE, 22, 0x63F},
      {{6, 7}, 16, 8, WAVE_FORMAT_EXTENSIBLE, 22, 0x600},
      {{}, 16, 0, WAVE_FORMAT_PCM, 0, 0},
  };
  for (const auto& c : cases) {
    ch_div_params_t p = base_profile(2);
    p.bits = c.bits;
    p.out_samp = 44100;
    for (auto& m : p.mask) m = 0;
    for (int e : c.enabled) p.mask[e] = 1;
    auto dsp = make_dsp();
    dsp->set_params(p);
    dsp->update_formats();
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
    const WAVEFORMATEX* f = g_t::as_format(dsp->out_format);
    EXPECT_EQ(dsp->out_channels, c.channels);
    EXPECT_EQ(f->nChannels, c.channels);
    EXPECT_EQ(f->wFormatTag, c.tag);
    EXPECT_EQ(f->cbSize, c.cb_size);
    EXPECT_EQ(f->nSamplesPerSec, 44100u);
    EXPECT_EQ(f->wBitsPerSample, c.bits);
    EXPECT_EQ(f->nBlockAlign, c.channels * c.bits / 8);
    EXPECT_EQ(f->nAvgBytesPerSec, 44100u * c.channels * c.bits / 8);
    // The extra fields come with the extensible tag; a plain format may end before them, so the
    // cast must wait for this check. The cbSize of 22 is the 40 bytes of WAVEFORMATEXTENSIBLE less
    // the 18 of WAVEFORMATEX.
    if (c.tag == WAVE_FORMAT_EXTENSIBLE) {
      const auto* x = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(f);
      EXPECT_EQ(x->dwChannelMask, c.mask);
      EXPECT_EQ(x->Samples.wValidBitsPerSample, c.bits);
      EXPECT_EQ(x->SubFormat.Data1, 1u);
    }
  }
}

TEST(dsp_object, the_internal_format_is_stereo_32_bit_at_the_profile_rate) {
  auto dsp = prepared(base_profile(2));
  ASSERT_EQ(dsp->internal_format.size(), 40u);
  const auto* x = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(dsp->internal_format.data());
  EXPECT_EQ(x->Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
  EXPECT_EQ(x->Format.nChannels, 2);
  EXPECT_EQ(x->Format.nSamplesPerSec, 48000u);
  EXPECT_EQ(x->Format.nAvgBytesPerSec, 48000u * 8);
  EXPECT_EQ(x->Format.nBlockAlign, 8);
  EXPECT_EQ(x->Format.wBitsPerSample, 32);
  EXPECT_EQ(x->Format.cbSize, 22);
  EXPECT_EQ(x->Samples.wValidBitsPerSample, 32);
  EXPECT_EQ(x->dwChannelMask, 3u);
  const GUID pcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
  EXPECT_TRUE(IsEqualGUID(x->SubFormat, pcm));
}

// A true answer means the new profile is now the current one, a false one that the object keeps
// its former profile, because the output format, rate, number of ways or device would change. The
// first profile is the exception: it is answered with false and still stored.
TEST(dsp_object, set_params_answers_by_the_class_of_change) {
  auto dsp = make_dsp();
  // The first profile is always taken; the defaults' two channels differ from its eight.
  ch_div_params_t p = base_profile(3);
  p.eq_ls[0].type[0] = 1;
  EXPECT_FALSE(dsp->set_params(p));
  EXPECT_TRUE(dsp->current_params() == p);
  dsp->update_formats();
  EXPECT_TRUE(dsp->set_params(p));

  struct case_t {
    const char* what;
    void (*change)(ch_div_params_t&);
    bool taken;
  } cases[] = {
      {"correction band gain", [](ch_div_params_t& x) { x.eq_ls[0].gain.value[0] = 3 * e18; }, true},
      {"crossover frequency", [](ch_div_params_t& x) { x.lp_xover.value[0] /= 2; }, true},
      {"section type", [](ch_div_params_t& x) { x.hp_filter_types[1] = 5; }, true},
      {"phase inversion", [](ch_div_params_t& x) { x.invs[1] = 1; }, true},
      {"matrix entry", [](ch_div_params_t& x) { x.matrix[0][1] = e11; }, true},
      {"delay", [](ch_div_params_t& x) { x.delay[2][0] = 5000; }, true},
      {"output bits", [](ch_div_params_t& x) { x.bits = 24; }, false},
      {"sampling rate", [](ch_div_params_t& x) { x.out_samp = 96000; }, false},
      {"number of ways", [](ch_div_params_t& x) { x.ways = 2; }, false},
      {"channel enable", [](ch_div_params_t& x) { x.mask[7] = 0; }, false},
      {"output device", [](ch_div_params_t& x) { x.output = L"Wasapi: other"; }, false},
  };
  for (const auto& c : cases) {
    // Each case starts from what the object holds now, so accepted changes add up from case to
    // case while a refused one leaves no trace for the next.
    ch_div_params_t next = dsp->current_params();
    c.change(next);
    const ch_div_params_t before = dsp->current_params();
    EXPECT_EQ(dsp->set_params(next), c.taken) << c.what;
    EXPECT_TRUE(dsp->current_params() == (c.taken ? next : before)) << c.what;
  }
}

TEST(dsp_object, an_overshoot_changed_between_blocks_takes_effect_with_the_next_block) {
  ch_div_params_t p = flat_profile(1, 1);
  auto dsp = prepared(p);
  const pcm_t in = stereo_noise(256);
  run_blocks(*dsp, in, true);
  p.eq_hi_l.value[0] = 2 * e18;  // overshoot 2
  ASSERT_TRUE(dsp->set_params(p));
  const auto second = channel80(run_blocks(*dsp, in, true), 2, 0);
  // The two-tap interpolation with the previous block's last input as its start.
  const long double c = 4.65661287524e-10;  // the double, widened
  // The same 256 frames are played twice, so the last left input before the second run is the left
  // sample of frame 255, at index 510. Starting from zero would make the first expected value
  // wrong.
  long double prev = (long double)in[2 * 255] * (long double)c;
  for (int k = 0; k < 256; ++k) {
    const long double x = (long double)in[2 * k] * (long double)c;
    // Exact equality holds only if this formula rounds as the object does, so the scaling, the
    // difference and the halving stay in extended precision and in this order.
    ASSERT_EQ(second[k], prev + (x - prev) / 2.0L) << k;
    prev = x;
  }
}

// Counts the converters it makes; each passes its input through as it is.
struct counting_converter_t final : g_t::pcm_converter_t {
  // Shared by all instances, because the object makes and owns its converters through the factory;
  // a test has to reset it before it counts.
  static inline int made = 0;
  counting_converter_t() { ++made; }
  bool set_types(const WAVEFORMATEX*, const WAVEFORMATEX*) override { return true; }
  void process(const void* data, uint32_t bytes, std::vector<uint8_t>& out) override {
    const auto* p = static_cast<const uint8_t*>(data);
    // Copies whole 8-byte stereo frames and drops a partial one at the end: 1600 bytes give 200
    // frames, 1604 bytes also 200. assign replaces what the buffer held.
    out.assign(p, p + bytes / 8 * 8);
  }
};

TEST(dsp_object, a_new_input_rate_rebuilds_the_converter_and_both_designs_before_its_block) {
  counting_converter_t::made = 0;
  g_t::ch_div_inner_t dsp([] { return std::unique_ptr<g_t::pcm_converter_t>(new counting_converter_t); });
  ch_div_params_t p = flat_profile(1, 1);
  p.delay[0][0] = 708334;  // 100 frames at the profile's 48 kHz
  dsp.set_params(p);
  dsp.update_formats();
  const pcm_t in = stereo_noise(200);
  g_t::wave_format_t f = stereo32(48000);
  dsp.process(g_t::as_format(f), in.data(), 1600, false);
  // A null format means the input format has not changed, so this block goes through the first
  // converter and the count stays at 1.
  dsp.process(nullptr, in.data(), 1600, false);
  EXPECT_EQ(counting_converter_t::made, 1);
  EXPECT_EQ(dsp.current_delays()[0], 100);
  // The rate is changed inside the same buffer, so the address passed to process is unchanged; the
  // new rate has to be found by the format's contents.
  reinterpret_cast<WAVEFORMATEX*>(f.data())->nSamplesPerSec = 44100;
  dsp.process(g_t::as_format(f), in.data(), 1600, false);
  EXPECT_EQ(counting_converter_t::made, 2);
  // A new internal rate rebuilds it as well.
  p.out_samp = 96000;
  EXPECT_FALSE(dsp.set_params(p));
  EXPECT_EQ(dsp.current_params().out_samp, 48000u);
}

TEST(dsp_object, get_info_shows_the_input_rate_and_the_dropped_blocks_once) {
  auto dsp = prepared(base_profile(2));
  EXPECT_EQ(dsp->get_info(), L"");
  run_blocks(*dsp, stereo_noise(64), false);
  dsp->dropped_frames = 3;
  // Reading the text clears the dropped count: this call shows 3, the next 0. The rate stays, and
  // before the first block there is no text at all.
  EXPECT_EQ(dsp->get_info(), L"sampling rate: 48000[Hz]\r\ndrop frames: 3\r\n");
  EXPECT_EQ(dsp->get_info(), L"sampling rate: 48000[Hz]\r\ndrop frames: 0\r\n");
}

TEST(dsp_object, get_info_shows_the_band_edges_the_fir_kernels_realise) {
  ch_div_params_t p = base_profile(2);
  p.filter_type = 0;
  p.hp_xover_f64[0] = 149;
  p.lp_xover_f64[0] = 2400;
  p.hp_xover_f64[1] = 150;
  p.lp_xover_f64[1] = 20000;
  auto dsp = prepared(p);
  run_blocks(*dsp, stereo_noise(64), false);
  // The text reports the kernels' edges rather than the profile's: the requested 149 Hz reads 150,
  // and the last way's 20000 Hz reads 24000, half the sampling rate.
  EXPECT_EQ(dsp->get_info(),
            L"sampling rate: 48000[Hz]\r\ndrop frames: 0\r\n1 ch: 150-2400[Hz]\r\n2 ch: 150-24000[Hz]\r\n");
}

TEST(dsp_object, values_that_would_break_the_filters_are_brought_into_range) {
  const ch_div_params_t valid = lr4_3way(500, 4000);
  ch_div_params_t checked = valid;
  g_t::bring_into_range(checked);
  EXPECT_TRUE(checked == valid);
  EXPECT_EQ(std::memcmp(checked.lp_xover_f64, valid.lp_xover_f64, sizeof valid.lp_xover_f64), 0);

  // Each case spoils one setting and checks the value that must replace it. A crossover at 24000
  // Hz, half of 48000, becomes 48000 * 499 with 3 digits, which is 23952 Hz or 0.499 of the rate;
  // a crossover of 0 becomes 1 Hz.
  struct case_t {
    const char* what;
    void (*spoil)(ch_div_params_t&);
    bool (*fixed)(const ch_div_params_t&);
  } cases[] = {
      {"seven ways", [](ch_div_params_t& x) { x.ways = 7; }, [](const ch_div_params_t& x) { return x.ways == 4; }},
      {"no ways", [](ch_div_params_t& x) { x.ways = 0; }, [](const ch_div_params_t& x) { return x.ways == 1; }},
      {"negative delay", [](ch_div_params_t& x) { x.delay[1][0] = -5000; },
       [](const ch_div_params_t& x) { return x.delay[1][0] == 0; }},
      {"overshoot 0", [](ch_div_params_t& x) { x.eq_hi_l.value[2] = 0; },
       [](const ch_div_params_t& x) { return x.eq_hi_l.value[2] == e18 && x.eq_hi_l.digits[2] == 18; }},
      {"crossover at 0 Hz", [](ch_div_params_t& x) { x.lp_xover.value[0] = 0; },
       [](const ch_div_params_t& x) { return x.lp_xover.value[0] == 1 && x.lp_xover.digits[0] == 0; }},
      {"crossover at half the rate", [](ch_div_params_t& x) { x.hp_xover.value[1] = 24000, x.hp_xover.digits[1] = 0; },
       [](const ch_div_params_t& x) { return x.hp_xover.value[1] == 48000 * 499 && x.hp_xover.digits[1] == 3; }},
      {"band frequency negative", [](ch_div_params_t& x) { x.eq_ls[3].freq.value[0] = -100; },
       [](const ch_div_params_t& x) { return x.eq_ls[3].freq.value[0] == 1; }},
      {"Q of 0", [](ch_div_params_t& x) { x.lp_q.value[1] = 0; },
       [](const ch_div_params_t& x) { return x.lp_q.value[1] == 7'071'067'811'865'475'244; }},
      {"band Q negative", [](ch_div_params_t& x) { x.eq_ls[0].q.value[2] = -1; },
       [](const ch_div_params_t& x) { return x.eq_ls[0].q.value[2] == 7'071'067'811'865'475'244; }},
      {"bandwidth 0", [](ch_div_params_t& x) { x.eq_ls_bw[5].value[3] = 0; },
       [](const ch_div_params_t& x) { return x.eq_ls_bw[5].value[3] == e18; }},
      {"FIR frequency NaN", [](ch_div_params_t& x) { x.lp_xover_f64[0] = std::nan(""); },
       [](const ch_div_params_t& x) { return x.lp_xover_f64[0] == 1.0; }},
      {"rate 0", [](ch_div_params_t& x) { x.out_samp = 0; }, [](const ch_div_params_t& x) { return x.out_samp == 1000; }},
  };
  for (const auto& c : cases) {
    ch_div_params_t p = valid;
    c.spoil(p);
    // Every band in use, so that a bad band value would reach the filters.
    for (auto& b : p.eq_ls)
      for (auto& t : b.type) t = 3;
    auto dsp = prepared(p);
    EXPECT_TRUE(c.fixed(dsp->current_params())) << c.what;
    const auto out = channel80(run_blocks(*dsp, stereo_noise(4096), true, {1000}), dsp->out_channels, 0);
    // In a recursive filter a NaN or an infinity stays in the history, so one bad coefficient
    // would still be visible at the end of the 4096 frames.
    for (long double x : out) ASSERT_TRUE(std::isfinite(x)) << c.what;
  }
}

TEST(dsp_object, a_profile_read_from_a_chd_file_drives_the_pipeline_like_the_one_saved) {
  g_t::test::sandbox_t sandbox{"chdpipe"};
  ch_div_params_t p = lr4_3way(300, 3000);
  p.name = L"three way";
  p.eq_ls[0].type[1] = 3;
  p.eq_ls[0].gain.value[1] = -6 * e18;
  p.delay[2][0] = p.delay[2][1] = 250'000;
  p.matrix[1][0] = e11 / 4;
  ASSERT_TRUE(p.save(sandbox.dir()));
  ch_div_params_t loaded;
  ASSERT_TRUE(loaded.load(sandbox.dir(), L"three way"));
  ASSERT_TRUE(loaded == p);
  const pcm_t in = stereo_noise(9000);
  auto from_file = prepared(loaded);
  auto from_memory = prepared(p);
  const auto a = run_blocks(*from_file, in, false, {512});
  const auto b = run_blocks(*from_memory, in, false, {512});
  // 9000 frames of 8 channels at 2 bytes are 144000 bytes; the check keeps the copy below inside
  // the buffer and makes two empty results fail rather than compare equal.
  ASSERT_EQ(a.size(), 9000u * 8 * 2);
  EXPECT_TRUE(a == b);
  // The delayed pair starts with its 35 frames of silence.
  int16_t s[8];
  // A frame takes 16 bytes, so frame 34 starts at byte 544. It is the last silent one: 250000
  // gives 35 whole frames at 48 kHz, in proportion to 708334 giving 100. Samples 4 and 5 belong to
  // way 2.
  std::memcpy(s, a.data() + 34 * 16, 16);
  EXPECT_EQ(s[4], 0);
  EXPECT_EQ(s[5], 0);
}

}  // namespace
