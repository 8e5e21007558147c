// The response analyzer: its kernels against the crossover DSP's own, the red curve read back from a
// drawing, its edges and lengths, and how the profile editor opens and feeds it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/base/app_name.h"
#include "core/settings/chd_file.h"
#include "core/settings/config_params.h"
#include "dsp/fir/fir_way.h"
#include "settings/profiles/ch_div_analyzer.h"
#include "settings/profiles/ch_div_config.h"
#include "tests/settings/profile_test_support.h"
#include "tests/support/sandbox.h"
#include "tests/support/ui_test_support.h"

namespace {

using g_t::ch_div_analyzer_t;

constexpr long double pi_l = 3.141592653589793238462643383279502884L;

// Way 1's upper and way 2's lower edge at 2205 Hz (a period of 20 samples), kernels of 100 hundredths of
// a period on each side; the DSP reads the double copies of the edges.
ch_div_params_t edges_at_2205() {
  ch_div_params_t p;
  p.name = L"analyzed";
  p.ways = 2;
  p.filter_type = 0;
  // Only the two edges under test are switched on: way 1's low-pass and way 2's high-pass.
  p.lp_enable[0] = p.hp_enable[1] = 1;
  p.lp_xover = {{22050, 3000, 8000, 16000}, {1, 0, 0, 0}};
  p.hp_xover = {{100, 2205, 3000, 8000}, {0, 0, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    // An edge is held as a whole number and a count of decimals: 22050 with one decimal is 22050 /
    // 10 = 2205 Hz. The doubles are derived here once, so a test that edits `value` afterwards
    // leaves them as they were.
    p.lp_xover_f64[i] = static_cast<double>(p.lp_xover.value[i]) / std::pow(10.0, p.lp_xover.digits[i]);
    p.hp_xover_f64[i] = static_cast<double>(p.hp_xover.value[i]) / std::pow(10.0, p.hp_xover.digits[i]);
    p.lp_param[i] = p.hp_param[i] = 100;
  }
  return p;
}

// The DSP's kernel of way `way` at 44100 Hz (its spectrum transformed back), its 2K + 1 taps.
std::vector<double> dsp_kernel(const ch_div_params_t& p, int way, bool high) {
  g_t::aligned_buffer_t<g_t::fir_frame_t> history;
  g_t::fir_way_t fir(way, &p, &history);
  fir.fs = 44100.0;
  // The transform length has to hold the whole kernel. At 2205 Hz that is 41 taps, well within
  // 128.
  const int32_t m = 128;
  std::vector<g_t::fir_complex_t> spectrum = fir.side_spectrum(way, m, high);
  // This runs the inverse transform on the forward one: conjugate the spectrum, transform it,
  // conjugate again and divide by m.
  for (auto& v : spectrum) v = std::conj(v);
  g_t::fft(spectrum.data(), m);
  // K is one period of the edge, 44100 / 2205 = 20 samples, so 2K + 1 is 41. This holds only while
  // the length parameter is 100 hundredths; another length would need K scaled to match.
  const int64_t k = g_t::fir_period(high ? p.hp_xover_f64[way] : p.lp_xover_f64[way], 44100.0);
  std::vector<double> h(static_cast<size_t>(2 * k + 1));
  for (int64_t i = 0; i <= 2 * k; ++i) h[i] = std::conj(spectrum[i]).real() / m;
  return h;
}

// The red curve as the analyzer first computed it: every product of the kernel with the zero-padded
// period, zeros included.
std::vector<double> full_response(const std::vector<double>& h, int f) {
  const size_t t_count = h.size(), period = static_cast<size_t>(44100 / f);
  // The period starts at index t_count, with zeros before and after it. The highest index read, o
  // + k, is 2 * t_count + period - 2, which stays inside the buffer.
  std::vector<double> x(2 * (t_count + period));
  for (size_t t = 0; t < period; ++t)
    x[t_count + t] = std::sin(static_cast<double>(t) * 6.283185307 / static_cast<double>(period));
  std::vector<double> y(t_count + period);
  for (size_t o = 0; o < y.size(); ++o) {
    double sum = 0.0;
    // The sum runs upwards from the first tap. Floating-point addition depends on order, so
    // another order could change the last bits and break the exact comparison.
    for (size_t k = 0; k < t_count; ++k) sum += h[k] * x[o + k];
    y[o] = sum;
  }
  return y;
}

TEST(profile_analyzer_test, the_response_skips_only_zero_products_and_gives_the_same_bits) {
  // The cases place the kernel on both sides of the period's length. A frequency of 20 gives 2205
  // samples against 41 taps, while 2205 gives 20 samples against a kernel 30 periods long on each
  // side. The last case mixes in zeros of both signs, where skipped products could alter a
  // result's sign bit.
  const struct {
    const char* label;
    std::vector<double> h;
    int f;
  } cases[] = {
      {"one tap", {0.5}, 2205},
      {"kernel shorter than the period", ch_div_analyzer_t::low_pass_kernel(2205, 100), 20},
      {"kernel longer than the period", ch_div_analyzer_t::high_pass_kernel(2205, 3000), 2205},
      {"negative taps first", {-0.25, -0.0, 0.75, -1.5, 0.0}, 11025},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<double> got = ch_div_analyzer_t::response(c.h, c.f), want = full_response(c.h, c.f);
    ASSERT_EQ(got.size(), want.size());
    // Comparing bytes tells -0.0 from 0.0, which == would treat as equal.
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(std::memcmp(&got[i], &want[i], sizeof(double)), 0) << "sample " << i << ": " << got[i] << " vs " << want[i];
  }
}

TEST(profile_analyzer_test, its_kernels_are_the_dsps_windowless_sinc) {
  const ch_div_params_t p = edges_at_2205();
  ch_div_params_t given;
  EXPECT_EQ(given.lp_param[0], 200u) << "a profile's kernels span 200 hundredths unless edited";
  struct case_t {
    const char* what;
    int way;
    bool high;
    std::vector<double> analyzer;
  };
  // Analyzer and DSP must agree on which edge belongs to which way: way 1 low-pass uses its upper
  // edge, way 2 high-pass its lower edge. Both are 2205 Hz here.
  const case_t cases[] = {
      {"way 1 low-pass", 0, false, ch_div_analyzer_t::low_pass_kernel(ch_div_analyzer_t::upper_edge_hz(p, 0), 100)},
      {"way 2 high-pass", 1, true, ch_div_analyzer_t::high_pass_kernel(ch_div_analyzer_t::lower_edge_hz(p, 1), 100)},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> dsp = dsp_kernel(p, c.way, c.high);
    // Both sizes are checked before the loop, which uses one index for the two kernels.
    ASSERT_EQ(c.analyzer.size(), 41u);
    ASSERT_EQ(dsp.size(), 41u);
    for (size_t i = 0; i < dsp.size(); ++i) EXPECT_NEAR(c.analyzer[i], dsp[i], 1e-8) << "tap " << i;
  }
}

// The analyzer on `p`, drawn into a bitmap of its client's size.
struct drawn_t {
  explicit drawn_t(const ch_div_analyzer_t& a) {
    HDC screen = ::GetDC(nullptr);
    dc = ::CreateCompatibleDC(screen);
    // The bitmap is made from the screen's DC. A new memory DC holds a monochrome bitmap, and one
    // made from it would lose the red.
    bitmap = ::CreateCompatibleBitmap(screen, ch_div_analyzer_t::client_w, ch_div_analyzer_t::client_h);
    ::ReleaseDC(nullptr, screen);
    // The former bitmap is kept because the destructor has to select it back: a bitmap cannot be
    // deleted while it is selected into a DC.
    old = ::SelectObject(dc, bitmap);
    RECT all = {0, 0, ch_div_analyzer_t::client_w, ch_div_analyzer_t::client_h};
    ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_BTNFACE));
    a.draw(dc);
    // The pixels are captured in the constructor, after drawing, so the checks read `image` and
    // not the DC.
    image = g_t::test::capture_dc(dc, ch_div_analyzer_t::client_w, ch_div_analyzer_t::client_h);
  }
  ~drawn_t() {
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  g_t::test::capture_t image;
};

class profile_analyzer_window_test : public ::testing::Test {
 protected:
  void SetUp() override {
    g_t::test::init_com();
    analyzer = new ch_div_analyzer_t(&owner);
  }
  // CB_SETCURSEL does not send CBN_SELCHANGE to the parent, so the notification is sent by hand
  // for the analyzer to notice the choice.
  void choose(int item) {
    ::SendMessageW(analyzer->selector, CB_SETCURSEL, item, 0);
    ::SendMessageW(analyzer->hwnd(), WM_COMMAND, MAKEWPARAM(ch_div_analyzer_t::id_t::selector, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(analyzer->selector));
  }
  void set_frequency(int hz) {
    analyzer->set_test_frequency(hz);
    ::SendMessageW(analyzer->hwnd(), WM_COMMAND, ch_div_analyzer_t::id_t::frequency, 0);
  }
  // The owner is a member declared before the analyzer pointer and lives until the fixture is
  // destroyed. TearDown deletes the analyzer before that.
  g_t::test::plain_main_window_t owner{0, RECT{0, 0, 200, 100}};
  ch_div_analyzer_t* analyzer = nullptr;
  void TearDown() override { delete analyzer; }
};

TEST_F(profile_analyzer_window_test, the_red_curve_is_one_sine_period_through_the_dsps_kernel) {
  const ch_div_params_t p = edges_at_2205();
  analyzer->set_params(&p);
  struct case_t {
    int item;
    const wchar_t* name;
    int hz;
    double amplitude;  // at 100 Hz, through the kernel
  };
  // The two amplitudes at 100 Hz add up to 1, as the low-pass and high-pass share an edge and a
  // length. At 2205 Hz the 0 means that no amplitude is checked, not that none is expected.
  const case_t cases[] = {{0, L"1ch - low-pass", 100, 0.908}, {0, L"1ch - low-pass", 2205, 0},
                          {3, L"2ch - hi-pass", 100, 0.092}, {3, L"2ch - hi-pass", 2205, 0}};
  for (const case_t& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.item) + " at " + std::to_string(c.hz) + " Hz");
    choose(c.item);
    wchar_t text[32] = {};
    ::SendMessageW(analyzer->selector, CB_GETLBTEXT, c.item, reinterpret_cast<LPARAM>(text));
    ASSERT_EQ(std::wstring(text), c.name);
    set_frequency(c.hz);
    // The selector lists two entries per way, low-pass first: item 3 gives 3 / 2 = 1, the second
    // way, and its odd number means high-pass.
    const std::vector<double> h = dsp_kernel(p, c.item / 2, c.item % 2 == 1);
    // At 100 Hz this is 41 + 441 = 482 samples, at 2205 Hz 41 + 20 = 61.
    const int t_count = static_cast<int>(h.size()), period = 44100 / c.hz, n = t_count + period;
    // The same sine through the DSP's kernel, in long double.
    std::vector<long double> x(2 * n, 0.0L), y(n, 0.0L);
    for (int t = 0; t < period; ++t) x[t_count + t] = std::sin(static_cast<long double>(t) * 6.283185307L / period);
    for (int o = 0; o < n; ++o)
      for (int k = 0; k < t_count; ++k) y[o] += h[k] * x[o + k];
    ASSERT_EQ(static_cast<int>(analyzer->output.size()), n);
    if (c.amplitude > 0) {
      long double a = 0;  // the kernel's amplitude response at f
      // t_count is odd, so the halving is exact and measures each tap from the centre, k = 20 of
      // 41. For a symmetric kernel the cosine sum is then the whole response.
      for (int k = 0; k < t_count; ++k) a += h[k] * std::cos(2 * pi_l * c.hz * (k - (t_count - 1) / 2) / 44100.0L);
      EXPECT_NEAR(static_cast<double>(a), c.amplitude, 0.0005);
      // Only from o = 41 to 441 do all taps lie on the sine, so only there is the output a plain
      // scaled sine. The centre tap then reads sine sample o + 20 - 41 = o - 21, hence the shift
      // by (t_count + 1) / 2. At 2205 Hz the period is shorter than the kernel and no such stretch
      // exists.
      for (int o = t_count; o <= period; ++o)
        EXPECT_NEAR(static_cast<double>(y[o]),
                    static_cast<double>(a * std::sin(2 * pi_l * (o - (t_count + 1) / 2.0L) / period)), 1e-6)
            << o;
    }
    drawn_t drawn(*analyzer);
    if (c.item == 0 && c.hz == 100) {
      ASSERT_TRUE(drawn.image.save_bmp(g_t::get_module_dir() + L"profile_analyzer.bmp"));
    }
    // The captured colour may have red in either end byte. The curve starts with zero output,
    // which is drawn at column 0, row 536, so that pixel shows which order applies.
    const uint32_t red = drawn.image.at(0, 536) == 0xFF0000 ? 0xFF0000 : 0x0000FF;
    EXPECT_NE(drawn.image.at(512, 512), drawn.image.at(512, 0)) << "the baseline";
    int last_x = 0, points = 0, missed = 0;
    for (int i = 0; i < n - 1; ++i) {  // a line leaves out its last pixel: the curve's end point too
      const int px = static_cast<int>(static_cast<int64_t>(i) * 1024 / n);
      // Both values of n are below 1024, so every sample has a column of its own and only sample
      // 0, at column 0, is passed over.
      if (px == last_x) continue;
      last_x = px;
      // Zero lies at row 536 and one unit is 512 rows upwards: an output of 0.5 is expected at 536
      // - 256 = 280.
      const int py = 536 - static_cast<int>(std::trunc(y[i] * 512));
      if (py < 0 || py >= ch_div_analyzer_t::client_h) continue;
      ++points;
      bool found = false;
      // One row of leeway covers a value that truncates differently here, in long double, than in
      // the analyzer.
      for (int dy = -1; dy <= 1 && !found; ++dy)
        found = py + dy >= 0 && py + dy < ch_div_analyzer_t::client_h && drawn.image.at(px, py + dy) == red;
      if (!found) ++missed;
    }
    // Without this, a curve wholly outside the client area would pass with no point checked.
    EXPECT_GT(points, 0);
    EXPECT_EQ(missed, 0) << "of " << points << " points";
  }
}

TEST_F(profile_analyzer_window_test, edges_lengths_and_periods_at_their_limits) {
  // The edits below change the whole-number edges and leave their double copies alone, so the
  // sizes expected further down hold only if the analyzer reads the whole numbers.
  ch_div_params_t p = edges_at_2205();
  p.lp_xover_i64[0] = 5 * 100000000000000000LL;  // the older record's edge takes no part
  p.lp_xover.value[1] = 0;                         // way 2's upper edge at 0 Hz
  p.lp_param[2] = 0;                               // way 3's low-pass: no length
  p.lp_xover.value[3] = 5;                         // way 4's upper edge at 5 Hz with the longest length
  // At 5 Hz a period is 8820 samples, and this many hundredths of it exceeds 32 bits by far. The
  // half length has to be capped at max_half_length before anything is allocated.
  p.lp_param[3] = 0xFFFFFFFFu;
  analyzer->set_params(&p);
  EXPECT_EQ(analyzer->kernel(0).size(), 41u) << "the edited edge, 2205 Hz";
  EXPECT_EQ(analyzer->kernel(2).size(), 1u) << "an edge at 0 Hz leaves the centre";
  EXPECT_EQ(analyzer->kernel(4).size(), 1u);
  EXPECT_EQ(analyzer->kernel(6).size(), static_cast<size_t>(2 * ch_div_analyzer_t::max_half_length + 1));

  choose(3);
  EXPECT_EQ(analyzer->test_frequency(), 2205) << "\"2ch - hi-pass\" tests at way 2's lower edge";
  choose(0);
  set_frequency(20000);
  // 44100 / 20000 is cut to 2, so the output has 41 + 2 = 43 samples.
  EXPECT_EQ(analyzer->output.size(), 41u + 2u) << "a period of 2 samples";

  choose(4);  // one tap: the input scaled by the centre
  set_frequency(1000);
  const double centre = analyzer->kernel(4)[0];
  // A single low-pass tap is the edge over half the sample rate: 8000 / 22050, about 0.363.
  EXPECT_NEAR(centre, 8000.0 / 22050, 1e-12);
  ASSERT_EQ(analyzer->output.size(), 1u + 44u);
  // 44100 / 1000 is cut to 44 samples. One zero precedes the period, so output o carries sine
  // sample o - 1.
  for (int o = 1; o < 45; ++o) EXPECT_NEAR(analyzer->output[o], centre * std::sin((o - 1) * 6.283185307 / 44), 1e-12);
  set_frequency(5);
  EXPECT_EQ(analyzer->test_frequency(), 20) << "the field keeps to 20 .. 20000 Hz";
}

TEST(profile_analyzer_editor_test, the_button_opens_one_analyzer_that_follows_every_edit_and_goes_with_the_editor) {
  g_t::test::init_com();
  g_t::test::overlay_stand_in_t overlay;
  g_t::test::plain_main_window_t owner{0, RECT{0, 0, 200, 100}};
  auto& list = g_t::config_params_t::inst()->ch_div_params;
  // The profile list belongs to a shared instance. It is emptied here and again at the end, so no
  // profile passes between tests.
  list.clear();
  ch_div_params_t p = edges_at_2205();
  ASSERT_TRUE(p.save());
  // The list owns a copy of the profile and the editor works on that copy through a raw pointer.
  // The list is therefore cleared only after the editor is deleted.
  list.push_back(std::make_unique<ch_div_params_t>(p));
  auto* editor = new g_t::ch_div_config_t(&owner, list.back().get());
  HWND button = editor->analyzer_button;
  ASSERT_EQ(::GetDlgCtrlID(button), 100);
  ::SendMessageW(editor->hwnd(), WM_COMMAND, MAKEWPARAM(100, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  // The test stops if no analyzer was opened, since `first` is used right below.
  ASSERT_NE(editor->analyzer, nullptr);
  ch_div_analyzer_t* first = editor->analyzer;
  EXPECT_EQ(first->test_frequency(), 2205) << "way 1's upper edge";
  ::SendMessageW(editor->hwnd(), WM_COMMAND, MAKEWPARAM(100, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  EXPECT_EQ(editor->analyzer, first) << "at most one";

  // Changing the field and sending its WM_COMMAND together make up one edit. The analyzer's own
  // parameters must then hold 30000 with no further step.
  editor->lp_xover[0]->set_value(30000);
  ::SendMessageW(editor->hwnd(), WM_COMMAND, editor->lp_xover[0]->id, reinterpret_cast<LPARAM>(editor->lp_xover[0].get()));
  EXPECT_EQ(first->params.lp_xover.value[0], 30000);

  ::SendMessageW(first->hwnd(), WM_CLOSE, 0, 0);
  // The editor has to drop its pointer when the analyzer closes, or the next click would find a
  // dead one and open nothing. `first` is not used again from here on.
  EXPECT_EQ(editor->analyzer, nullptr) << "a closed analyzer leaves its editor";
  ::SendMessageW(editor->hwnd(), WM_COMMAND, MAKEWPARAM(100, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  // The handle is taken before the editor goes, because the analyzer object can no longer be asked
  // for it afterwards.
  HWND second = editor->analyzer->hwnd();
  delete editor;
  EXPECT_FALSE(::IsWindow(second)) << "the analyzer goes with its editor";
  list.clear();
  // Saving the profile above put it on disk, so its directory is removed as well.
  g_t::test::remove_tree(g_t::ch_div_dir());
}

}  // namespace
