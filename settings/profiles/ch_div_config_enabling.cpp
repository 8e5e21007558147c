// Which of the profile editor's controls are enabled: the filter family decides the precision, the
// section lists and the crossover Q fields; each band's type decides its frequency, Q, bandwidth and gain.
// UI thread.
#include "settings/profiles/ch_div_config.h"

namespace g_t {

namespace {

constexpr int iir = 2;
constexpr int biquad_2nd = 1;

int selection(HWND combo) { return static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

}  // namespace

void ch_div_config_t::apply_filter_type_rule() {
  const bool is_iir = selection(filter_type_combo) == iir;
  ::EnableWindow(acc_combo, is_iir);
  for (int i = 0; i < way_count; ++i) {
    ::EnableWindow(lp_filter_types_combo[i], is_iir);
    ::EnableWindow(hp_filter_types_combo[i], is_iir);
    ::EnableWindow(lp_q[i]->hwnd(), is_iir && selection(lp_filter_types_combo[i]) == biquad_2nd);
    ::EnableWindow(hp_q[i]->hwnd(), is_iir && selection(hp_filter_types_combo[i]) == biquad_2nd);
  }
}

void ch_div_config_t::apply_band_rule() {
  for (int b = 0; b < band_count; ++b)
    for (int i = 0; i < way_count; ++i) {
      const int type = selection(eq_ls_type_combo[b][i]);
      const band_fields_t uses = type >= 0 && type < 8 ? band_fields[type] : band_fields[0];
      ::EnableWindow(eq_ls_freq[b][i]->hwnd(), uses.freq);
      ::EnableWindow(eq_ls_q[b][i]->hwnd(), uses.q);
      ::EnableWindow(eq_ls_bw[b][i]->hwnd(), uses.bw);
      ::EnableWindow(eq_ls_gain[b][i]->hwnd(), uses.gain);
    }
}

}  // namespace g_t
