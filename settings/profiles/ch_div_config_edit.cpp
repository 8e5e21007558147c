// The profile editor's edit cycle: enable boxes that follow the number of ways, linked crossovers, the
// edited profile stored and pushed live when it differs, OK, Apply and Cancel. UI thread.
#include <algorithm>
#include <iterator>

#include "settings/profiles/ch_div_analyzer.h"
#include "settings/profiles/ch_div_config.h"
#include "settings/frame/pane_settings.h"
#include "ui/device/language.h"

namespace g_t {

namespace {

void tick(HWND box, bool on) { ::SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
bool ticked(HWND box) { return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// `to` takes the digit count and the value of `from`.
void copy_field(const dragging_input_float_t& from, dragging_input_float_t& to) {
  // The digit count goes first, because the value is an integer that means nothing without it:
  // 1805 with one digit is 180.5.
  to.decimals = from.decimals;
  to.set_value(from.get_value());
}

template <size_t n>
bool among(HWND control, HWND const (&boxes)[n]) {
  return std::find(std::begin(boxes), std::end(boxes), control) != std::end(boxes);
}

}  // namespace

// Order matters: boxes are toggled and links followed first, so that take_edit reads the finished
// state of the controls. A false return means the editor is going, and the enabling rules are then
// skipped.
bool ch_div_config_t::on_command(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam);
  const HWND sender = reinterpret_cast<HWND>(lparam);
  if (id == id_t::cancel) {
    cancel_async();
    close();
    return false;
  }
  if (id == id_t::analyzer) {
    if (editor_offers_analyzer()) open_analyzer();
  } else {
    // The sampling-rate list shares this id, so the sender decides; a new rate must not reset the
    // enable boxes.
    if (id == id_t::ways && sender == ways_combo) tick_enable_boxes();
    if (id == id_t::ways || id == id_t::filter_type) apply_filter_type_rule();
    const bool box_ids = id == id_t::ways || id == id_t::filter_type || id == id_t::link || id == id_t::invs ||
                         id == id_t::mask || id == id_t::enable;
    // Lists and check boxes share ids, so only a sender known as a check box is toggled. Its new
    // state is set here, before the profile is read back.
    if (box_ids && is_check_box(sender)) {
      const bool now = !ticked(sender);
      tick(sender, now);
      for (int j = 0; j < 3; ++j)
        if (sender == link_check[j] && now) copy_link(j);
    }
    follow_links(id);
    if (!take_edit(id)) return false;
  }
  apply_filter_type_rule();
  apply_band_rule();
  return true;
}

// With three ways, the upper crossovers of ways 0 and 1 and the lower ones of ways 1 and 2 are
// ticked. With one way, or no selection (n = 0), none is.
void ch_div_config_t::tick_enable_boxes() {
  const int n = static_cast<int>(::SendMessageW(ways_combo, CB_GETCURSEL, 0, 0)) + 1;
  for (int i = 0; i < way_count; ++i) {
    tick(lp_enable_check[i], i < n - 1);
    tick(hp_enable_check[i], i >= 1 && i < n);
  }
}

bool ch_div_config_t::is_check_box(HWND control) const {
  return control && (among(control, link_check) || among(control, invs_check) || among(control, mask_check) ||
                     among(control, lp_enable_check) || among(control, hp_enable_check));
}

// Link j joins way j's upper edge to way j + 1's lower edge, so j + 1 stays within the four ways
// for j up to 2.
void ch_div_config_t::copy_link(int j) {
  copy_field(*lp_xover[j], *hp_xover[j + 1]);
  copy_field(*lp_q[j], *hp_q[j + 1]);
}

// The id tells which side was edited but not which way, so every ticked link is copied from that
// side. With link 0 ticked, an edit of way 1's lower crossover also sets way 0's upper one.
void ch_div_config_t::follow_links(int id) {
  const bool lower_edited = id == id_t::hp || id == 11 || id == 12;
  const bool upper_edited = id == id_t::lp || id == 13 || id == 14;
  for (int j = 0; j < 3; ++j) {
    if (!ticked(link_check[j])) continue;
    if (lower_edited) {
      copy_field(*hp_xover[j + 1], *lp_xover[j]);
      copy_field(*hp_q[j + 1], *lp_q[j]);
    } else if (upper_edited) {
      copy_link(j);
    }
  }
}

bool ch_div_config_t::take_edit(int id) {
  config_params_t* c = pane_settings();
  const ch_div_params_t* stored = c->get_ch_div_params(params.name.c_str());
  if (!stored) return true;  // renamed or deleted meanwhile: nothing is stored, pushed or saved
  ch_div_params_t p;
  get_params(&p);
  // Commands that change nothing push nothing, yet OK and Apply still go on to save.
  if (!(*stored == p)) {
    push_target->push(&p, ch_div_push_target_t::reason_t::edit);
    if (delete_pending_) return false;  // Cancel came while a push waited and has restored everything
    // The profile is looked up again under the lock, since it may have gone while the push waited;
    // the earlier pointer is not used past this point.
    const bool still = c->with_lock([&](config_params_t& s) {
      ch_div_params_t* now = s.get_ch_div_params(params.name.c_str());
      if (now) *now = p;
      return now != nullptr;
    });
    if (!still) return true;
  }
  if (analyzer) analyzer->set_params(&p);
  if (id == id_t::ok) {
    // Set before saving, because a failed save shows a box whose message loop can deliver
    // WM_CLOSE, and that handler would otherwise restore the old profile.
    closing = true;
    if (save_stored(p)) {
      close();
      return false;
    }
    closing = false;  // the edits are not in the file: the editor stays
  } else if (id == id_t::apply) {
    if (save_stored(p)) params = p;  // else the Cancel point stays where the file is
  }
  // The editor may have been closed while the box of a failed save was open.
  return !delete_pending_;
}

bool ch_div_config_t::save_stored(const ch_div_params_t& stored) {
  if (stored.save()) return true;
  const std::wstring text =
      std::wstring(language_t::inst()->get_text(L"プロファイルのファイルに書き込めませんでした:")) + L"\n" +
      stored.name + L".chd";
  ::MessageBoxW(handle.get(), text.c_str(), params.name.c_str(), MB_OK | MB_ICONERROR);
  return false;
}

void ch_div_config_t::cancel_async() {
  const bool found = pane_settings()->with_lock([&](config_params_t& s) {
    ch_div_params_t* stored = s.get_ch_div_params(params.name.c_str());
    if (stored) *stored = params;
    return stored != nullptr;
  });
  // Pushed after the lock is released, as a push can wait. A profile that is no longer stored is
  // neither restored nor pushed.
  if (found) push_target->push(&params, ch_div_push_target_t::reason_t::restore);
}

void ch_div_config_t::open_analyzer() {
  if (analyzer) {
    ::ShowWindow(analyzer->hwnd(), SW_SHOW);
    return;
  }
  // One analyzer per editor: the callback clears the pointer when it goes, so that the next
  // request builds a new one and take_edit stops feeding it.
  analyzer = new ch_div_analyzer_t(mw);
  analyzer->on_gone = [this] { analyzer = nullptr; };
  ch_div_params_t p;
  get_params(&p);
  analyzer->set_test_frequency(ch_div_analyzer_t::upper_edge_hz(p, 0));
  analyzer->set_params(&p);
}

}  // namespace g_t
