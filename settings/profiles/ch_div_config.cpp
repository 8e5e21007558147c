// The profile editor's construction: its window, the rows of the control table, its size and teardown.
// UI thread.
#include "settings/profiles/ch_div_config.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "core/async/wid_scope.h"
#include "core/base/trace.h"
#include "core/clients/moving_hatch.h"
#include "settings/profiles/ch_div_analyzer.h"
#include "settings/profiles/config_pain_ch_div_profile.h"
#include "ui/device/dpi.h"
#include "ui/device/language.h"
#include "ui/device/step.h"
#include "ui/widgets/window.h"

namespace g_t {

namespace {

// The vertical scroll bar takes its width outside the client area, so create_window adds
// SM_CXVSCROLL to the frame and size_to_content subtracts it again for `fixed_width`.
constexpr DWORD editor_style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VSCROLL;
constexpr DWORD check_style = WS_CHILD | WS_VISIBLE | BS_CHECKBOX;  // the editor ticks them itself
constexpr int field_h = 16;

// Left edge of way i's column.
constexpr int way_x(int i) { return ch_div_config_t::mx * (i + 2) + ch_div_config_t::menu_w + ch_div_config_t::con_w * i; }

// The Japanese label itself is the lookup key, so changing a label's text here also changes the
// key that is looked up.
const wchar_t* looked_up(const wchar_t* key) { return language_t::inst()->get_text(key); }

}  // namespace

// Works on its own copy of the profile. The order of the steps matters: the font precedes the
// controls that are given it, the rows precede the link boxes placed between them, and the content
// height is known only once the last row stands.
ch_div_config_t::ch_div_config_t(main_window_base_t* mw, ch_div_params_t* profile) : mw(mw), params(*profile) {
  TRACE_ENTER();
  wid_scope_t scope(window_index_of(mw));
  font.set(18, 0, nullptr);
  create_window(params.name);
  const int last_y = create_rows();
  place_link_boxes();
  // Only here do the delay fields know their snap rate before their value.
  for (auto& d : delay) d->rate = static_cast<int>(params.out_samp);
  ::SendMessageW(bits_combo, CB_SETCURSEL, 0, 0);
  set_params(params);
  fill_output_list();

  // create_rows returns the top of the button row, so one row height and a bottom margin complete
  // the content.
  content_height = last_y + h + my;
  size_to_content();
  // Placed under the meter area: a margin, the meter's height and a second margin down. It is
  // created after the sizing and plays no part in the content height.
  info_edit = create_control(L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_READONLY, meter_x,
                             2 * my + meter_h, meter_w, 250, id_t::info_edit,
                             "info_edit = ::CreateWindowEx( 0, L\"EDIT\", L\"\", ... ES_MULTILINE | ES_READONLY, ... )");
  meter.resize(meter_w, meter_h);
  draw_back_dc();
  // Runs once the link boxes are in their final places, because the positions are recorded as they
  // stand now.
  collect_children();
  update_range();

  apply_filter_type_rule();
  // The subclass goes on only after this, so messages raised while the controls are created,
  // filled and sized do not reach the editor's own handler. The timers start later still, once
  // that handler can receive their ticks.
  apply_band_rule();
  ::ShowWindow(handle.get(), SW_SHOW);
  ::SetWindowSubclass(handle.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  moving_hatch_t::inst()->attach(handle.get());
  ::SetTimer(handle.get(), meter_timer, 200, nullptr);
  ::SetTimer(handle.get(), info_timer, 1000, nullptr);
  // The editor appears whole: what is in view is drawn before it is reported open, not row by row as
  // the queue comes to each control.
  ::RedrawWindow(handle.get(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

ch_div_config_t::~ch_div_config_t() {
  wid_scope_t scope(window_index_of(mw));
  // Undoes the attach at the end of the constructor while the window handle is still valid; the
  // timers are stopped for the same reason before the handle goes.
  moving_hatch_t::inst()->detach(handle.get());
  ::KillTimer(handle.get(), meter_timer);
  ::KillTimer(handle.get(), info_timer);
  delete analyzer;  // clears `analyzer` as it goes
  // There may be no pane to tell: `pane_gone` rules out asking for it, and current() is tested for
  // null as well.
  config_pain_ch_div_profile_t* pane = pane_gone ? nullptr : config_pain_ch_div_profile_t::current();
  if (pane) {
    auto& open = pane->editors;
    // Takes this editor out of the pane's list, which would otherwise keep a pointer to a deleted
    // object. If the editor is not in the list, nothing is erased.
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
  }
  ::RemoveWindowSubclass(handle.get(), subclass_proc, 1);
  // The number fields leave the message hooks and destroy their own windows; the rest go with the frame.
  for (auto* row : {&lp_xover, &lp_q, &hp_xover, &hp_q, &volume, &eq_hi_l})
    for (auto& f : *row) f.reset();
  for (auto& f : balance) f.reset();
  for (auto& f : delay) f.reset();
  for (auto& cells : matrix)
    for (auto& f : cells) f.reset();
  for (auto* band : {&eq_ls_freq, &eq_ls_q, &eq_ls_bw, &eq_ls_gain})
    for (auto& ways : *band)
      for (auto& f : ways) f.reset();
  master_vol.reset();
  // Destroyed last: the frame takes its remaining child windows with it, such as the labels, combo
  // boxes, check boxes and buttons, which is why they are not destroyed one by one.
  handle.reset();
}

// Creates the frame at a provisional height, `first_client_h`; size_to_content sets the real one
// after the rows have been laid out.
void ch_div_config_t::create_window(const std::wstring& title) {
  window_class_t options;
  options.proc = dpi_t::top_level_def_window_proc;
  // A system colour index plus one is the Win32 way to name a class background without creating a
  // brush.
  options.background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  options.listed = false;
  toolkit_window_t::register_class(L"ch_div_config_t", options);
  RECT frame = {0, 0, client_w + ::GetSystemMetrics(SM_CXVSCROLL), first_client_h};
  ::AdjustWindowRectEx(&frame, editor_style, FALSE, WS_EX_LAYERED);
  // A layered window stays invisible until its attributes are set, so the call after this one is
  // required even though alpha 255 means fully opaque.
  TRACE_AS(handle.reset(::CreateWindowExW(WS_EX_LAYERED, L"ch_div_config_t", title.c_str(), editor_style, CW_USEDEFAULT,
                                          CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                          nullptr, ::GetModuleHandleW(nullptr), nullptr)),
           "handle.reset( ::CreateWindowEx( WS_EX_LAYERED, L\"ch_div_config_t\", title, WS_CAPTION | WS_SYSMENU | "
           "WS_THICKFRAME | WS_VSCROLL, CW_USEDEFAULT, CW_USEDEFAULT, w, h, nullptr, nullptr, ... ) )");
  ::SetLayeredWindowAttributes(handle.get(), 0, 255, LWA_ALPHA);
}

// Common path for the standard controls: creates the child at client coordinates, hands
// `expression` to the trace as the text for this call, and sets the shared font. `font` must
// outlive the controls, since WM_SETFONT does not copy it.
HWND ch_div_config_t::create_control(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w,
                                     int ch, int id, const char* expression) {
  HWND control = ::CreateWindowExW(0, cls, text, style, x, y, w, ch, handle.get(),
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                   nullptr);
  TRACE_AS(control, expression);
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  return control;
}

// A label has id 0 and its handle is not kept by create_rows; collect_children finds it again by
// walking the frame's children.
HWND ch_div_config_t::create_label(const wchar_t* text, int y) {
  return create_control(L"STATIC", text, WS_CHILD | WS_VISIBLE, mx, y, menu_w, h, 0,
                        "::CreateWindowEx( 0, L\"STATIC\", text, WS_CHILD | WS_VISIBLE, mx, y, menu_w, h, ... )");
}

// For a drop-down list the height passed at creation includes the opened list, which is why the
// output device row asks for 100 * h.
HWND ch_div_config_t::create_combo(int x, int y, int w, int list_h, int id,
                                   std::initializer_list<const wchar_t*> items) {
  HWND combo = create_control(L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, x, y, w, list_h,
                              id, "::CreateWindowEx( 0, L\"COMBOBOX\", L\"\", ... CBS_DROPDOWNLIST, ... )");
  // No item data is attached, so an item is identified by its position alone; reordering a list
  // changes what a selected index stands for.
  for (const wchar_t* item : items) ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  return combo;
}

// A limit is a whole number with a count of decimals: min 1 with min_dec 4 is 0.0001, max 800 with
// max_dec 2 is 8.00. The caller owns the returned field.
ch_div_config_t::field_t ch_div_config_t::create_float(int x, int y, int w, int id, int64_t min, int min_dec,
                                                       int64_t max, int max_dec, int digits) {
  auto f = std::make_unique<dragging_input_float_t>(mw, handle.get(), x, y, w, field_h);
  f->id = id;
  f->min = min;
  f->min_dec = min_dec;
  f->max = max;
  f->max_dec = max_dec;
  f->decimals_limit = digits;
  return f;
}

// Lays the rows out from top to bottom with `y` as the cursor, advancing it after each row. The
// lambdas capture `y` by reference, so they place a control on whichever row is current. Inserting
// a row therefore needs only its controls and its own step.
int ch_div_config_t::create_rows() {
  const int step = h + my;
  int y = my;
  static const wchar_t* const section_types[] = {L"biquad 1st", L"biquad 2nd", L"biquad 2nd q=0.5",
                                                 L"biquad 2nd q=1/√2", L"linkwitz-riley 2nd", L"linkwitz-riley 4th"};
  auto section_combo = [&](int x, int id) {
    return create_combo(x, y, con_w, h, id,
                        {section_types[0], section_types[1], section_types[2], section_types[3], section_types[4],
                         section_types[5]});
  };
  auto check = [&](int x, int id) {
    return create_control(L"BUTTON", L"", check_style, x, y, 16, 16, id,
                          "::CreateWindowEx( 0, L\"BUTTON\", L\"\", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, ... )");
  };

  create_label(looked_up(L"ウェイ数:"), y);
  ways_combo = create_combo(way_x(0), y, con_w, h, id_t::ways, {L"1ウェイ", L"2ウェイ", L"3ウェイ", L"4ウェイ"});
  y += step;
  create_label(looked_up(L"サンプリングレート:"), y);
  out_samp_combo = create_combo(way_x(0), y, con_w, h, id_t::ways, {});
  // Listed in the order of `rates`, so an item's position is also the index of its rate.
  for (int rate : rates) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%d", rate);
    ::SendMessageW(out_samp_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  y += step;
  create_label(looked_up(L"フィルタタイプ:"), y);
  filter_type_combo = create_combo(way_x(0), y, 2 * con_w, h, id_t::filter_type, {L"fir sinc", L"fir spline", L"iir"});
  y += step;
  create_label(looked_up(L"内部精度:"), y);
  acc_combo = create_combo(way_x(0), y, 2 * con_w, h, id_t::acc, {L"64bit", L"80bit"});
  y += step;
  create_label(looked_up(L"low passフィルタ:"), y);
  // The four combo boxes share one id, so the id tells the row but not the way; a handler has to
  // tell the ways apart by window handle. The other rows that repeat an id across the ways work
  // alike.
  for (int i = 0; i < way_count; ++i) lp_filter_types_combo[i] = section_combo(way_x(i), id_t::lp_filter_types);
  y += step;
  create_label(looked_up(L"hi passフィルタ:"), y);
  for (int i = 0; i < way_count; ++i) hp_filter_types_combo[i] = section_combo(way_x(i), id_t::hp_filter_types);
  y += step;

  create_label(L"X-Over(HI)[Hz]:", y);
  for (int i = 0; i < way_count; ++i) {
    // The 16 pixel box and the field that starts 16 pixels further on together fill the column, so
    // the crossover fields end flush with the combo boxes above.
    lp_enable_check[i] = check(way_x(i), id_t::enable);
    lp_xover[i] = create_float(way_x(i) + 16, y, con_w - 16, id_t::lp, 5, 0, 40000, 0, 16);
  }
  y += step;
  create_label(L"Q(HI):", y);
  // Indented by the same 16 pixels as the crossover fields though it has no box, so that the two
  // line up; link_points takes both as one block.
  for (int i = 0; i < way_count; ++i) lp_q[i] = create_float(way_x(i) + 16, y, con_w - 16, id_t::lp, 0, 0, 1, 0, 20);
  y += step;
  create_label(L"X-Over(Low)[Hz]:", y);
  for (int i = 0; i < way_count; ++i) {
    hp_enable_check[i] = check(way_x(i), id_t::enable);
    hp_xover[i] = create_float(way_x(i) + 16, y, con_w - 16, id_t::hp, 5, 0, 40000, 0, 16);
  }
  y += step;
  create_label(L"Q(Low):", y);
  for (int i = 0; i < way_count; ++i) hp_q[i] = create_float(way_x(i) + 16, y, con_w - 16, id_t::hp, 0, 0, 1, 0, 20);
  y += step;
  for (HWND& box : link_check) box = check(0, id_t::link);  // placed once every crossover field stands

  create_label(looked_up(L"逆相:"), y);
  for (int i = 0; i < way_count; ++i) invs_check[i] = check(way_x(i), id_t::invs);
  y += step;
  create_label(looked_up(L"ボリューム:"), y);
  for (int i = 0; i < way_count; ++i) volume[i] = create_float(way_x(i), y, con_w, 0, 0, 0, 4, 0, 20);
  y += step;
  create_label(looked_up(L"出力マトリックス:"), y);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      // Cells are 96 wide at a pitch of 100, starting at the first way's column: c = 3 begins 300
      // pixels to the right of c = 0. The rows are 16 high and touch.
      auto cell = std::make_unique<dragging_input_t>(mw, handle.get(), menu_w + 2 * (mx + 50 * c), y + 16 * r, 96, 16);
      cell->max = 200000000000;
      cell->min = 0;
      matrix[r][c] = std::move(cell);
    }
  // Eight rows of 16 make 128 pixels, plus a gap of 8.
  y += 136;
  create_label(looked_up(L"LRバランス:"), y);
  for (int k = 0; k < 2; ++k) balance[k] = create_float(way_x(k), y, con_w, 0, 0, 0, 2, 0, 20);
  y += step;

  for (int b = 0; b < band_count; ++b) {
    wchar_t band[8] = L"";
    // The first band carries no number, so its keys read "補正(type):" and the second band's
    // "補正2(type):".
    if (b > 0) std::swprintf(band, 8, L"%d", b + 1);
    auto label = [&](const wchar_t* rest) {
      std::wstring key = std::wstring(L"補正") + band + rest;
      create_label(looked_up(key.c_str()), y);
    };
    label(L"(type):");
    for (int i = 0; i < way_count; ++i)
      eq_ls_type_combo[b][i] = create_combo(way_x(i), y, con_w, h, id_t::eq_ls_type,
                                            {L"none", L"low shelf", L"high shelf", L"peeking", L"band pass", L"notch",
                                             L"low pass", L"hi pass"});
    y += step;
    label(L"(freq)[Hz]:");
    // The lower limit is 1 with one decimal, 0.1 Hz, which keeps zero out of the field; the Q row
    // below likewise starts at 0.1.
    for (int i = 0; i < way_count; ++i) eq_ls_freq[b][i] = create_float(way_x(i), y, con_w, 0, 1, 1, 40000, 0, 20);
    y += step;
    label(L"(Q):");
    for (int i = 0; i < way_count; ++i) eq_ls_q[b][i] = create_float(way_x(i), y, con_w, 0, 1, 1, 4, 0, 20);
    y += step;
    label(L"(bw):");
    // Both limits have two decimals, giving a range of 0.01 to 8.00.
    for (int i = 0; i < way_count; ++i) eq_ls_bw[b][i] = create_float(way_x(i), y, con_w, 0, 1, 2, 800, 2, 20);
    y += step;
    label(L"(gain)[dB]:");
    // The only float row here that accepts negative values, as it holds a gain in dB: -400 to 400.
    for (int i = 0; i < way_count; ++i) eq_ls_gain[b][i] = create_float(way_x(i), y, con_w, 0, -400, 0, 400, 0, 23);
    y += step;
  }

  create_label(looked_up(L"オーバーシュート:"), y);
  for (int i = 0; i < way_count; ++i) eq_hi_l[i] = create_float(way_x(i), y, con_w, 0, 1, 4, 1, 0, 23);
  y += step;
  create_label(looked_up(L"ディレイ[mm]:"), y);
  for (int i = 0; i < way_count; ++i) {
    // An integer field with three fixed decimals, so the stored number is in thousandths of a
    // millimetre: 1500 reads 1.500 mm.
    delay[i] = std::make_unique<dragging_input_t>(mw, handle.get(), way_x(i), y, con_w, field_h);
    delay[i]->id = id_t::delay;
    delay[i]->decimals = 3;
    delay[i]->max = 1000000000;  // 1000000.000 mm
    delay[i]->min = 0;
  }
  y += step;
  create_label(looked_up(L"マスターボリューム:"), y);
  master_vol = create_float(way_x(0), y, con_w, 0, 0, 0, 10, 0, 20);
  y += step;
  create_label(looked_up(L"チャンネルマスク:"), y);
  static const wchar_t* const channels[8] = {L"FL", L"FR", L"FC", L"LFE", L"BL", L"BR", L"SL", L"SR"};
  // Two boxes share each way's column. With even `mx` and `con_w`, k = 2 lands at the left edge of
  // the second way and k = 4 at that of the third.
  for (int k = 0; k < 8; ++k)
    mask_check[k] = create_control(L"BUTTON", channels[k], check_style, 2 * mx + (mx / 2) * k + menu_w + (con_w / 2) * k,
                                   y, con_w / 2, h, id_t::mask,
                                   "mask_check = ::CreateWindowEx( 0, L\"BUTTON\", text, ... BS_CHECKBOX, ... )");
  y += step;
  create_label(looked_up(L"出力ビット数:"), y);
  bits_combo = create_combo(way_x(0), y, con_w, h, id_t::bits, {L"16bit", L"24bit", L"32bit"});
  y += step;
  create_label(looked_up(L"出力ディバイス:"), y);
  // Created empty; the constructor fills it through fill_output_list after the profile has been
  // set.
  output_combo = create_combo(way_x(0), y, 4 * con_w + 3 * my, 100 * h, id_t::output, {});
  y += step;

  const DWORD button = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
  // The three buttons stand at the left edges of the second, third and fourth way columns.
  ok_button = create_control(L"BUTTON", L"OK", button, mx * 3 + menu_w + con_w, y, con_w, h, id_t::ok,
                             "ok_button = ::CreateWindowEx( 0, L\"BUTTON\", L\"OK\", ... )");
  cancel_button = create_control(L"BUTTON", L"Cancel", button, mx * 4 + menu_w + 2 * con_w, y, con_w, h, id_t::cancel,
                                 "cancel_button = ::CreateWindowEx( 0, L\"BUTTON\", L\"Cancel\", ... )");
  apply_button = create_control(L"BUTTON", L"Apply", button, mx * 5 + menu_w + 3 * con_w, y, con_w, h, id_t::apply,
                                "apply_button = ::CreateWindowEx( 0, L\"BUTTON\", L\"Apply\", ... )");
  // Beside the buttons, under the row labels: it moves no row.
  analyzer_button = create_control(L"BUTTON", looked_up(L"応答解析"), button, mx, y, menu_w, h, id_t::analyzer,
                                   "analyzer_button = ::CreateWindowEx( 0, L\"BUTTON\", text, ... )");
  // `y` is not advanced past the buttons, so this is the top of the last row and not the end of
  // the content.
  return y;
}

// Gives the two ends of the gap between way j's upper crossover and way j + 1's lower one: `a` on
// the right edge of the first block, `b` on the left edge of the second's check box, each halfway
// down its crossover and Q fields. Reading way j + 1 limits j to 0 to 2.
void ch_div_config_t::link_points(int j, POINT* a, POINT* b) const {
  const RECT upper = child_rect(lp_xover[j]->hwnd()), upper_q = child_rect(lp_q[j]->hwnd());
  const RECT lower_box = child_rect(hp_enable_check[j + 1]), lower = child_rect(hp_xover[j + 1]->hwnd()),
             lower_q = child_rect(hp_q[j + 1]->hwnd());
  *a = {upper.right, (upper.top + upper_q.bottom) / 2};
  *b = {lower_box.left, (lower.top + lower_q.bottom) / 2};
}

// Puts each link box around the midpoint of the two points. The positions are read from the live
// controls, so this must run after create_rows.
void ch_div_config_t::place_link_boxes() {
  for (int j = 0; j < 3; ++j) {
    POINT a, b;
    link_points(j, &a, &b);
    ::SetWindowPos(link_check[j], nullptr, (a.x + b.x) / 2 - 6, (a.y + b.y) / 2 - 6, 16, 16,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void ch_div_config_t::size_to_content() {
  RECT window, client;
  ::GetWindowRect(handle.get(), &window);
  ::GetClientRect(handle.get(), &client);
  fixed_width = window.right - window.left - ::GetSystemMetrics(SM_CXVSCROLL);
  // Window height minus client height is the frame's share, to which the content is added: a
  // window of 639 with a client of 600 and a content of 1500 gives 1539. The result is then capped
  // at the height of the monitor's work area, or left uncapped if the monitor cannot be queried.
  int height = window.bottom - window.top - client.bottom + content_height;
  // GetMonitorInfo fails unless the structure's size is filled in beforehand.
  MONITORINFO monitor = {sizeof monitor};
  if (::GetMonitorInfoW(::MonitorFromWindow(handle.get(), MONITOR_DEFAULTTONEAREST), &monitor))
    height = std::min<int>(height, monitor.rcWork.bottom - monitor.rcWork.top);
  ::SetWindowPos(handle.get(), nullptr, 0, 0, window.right - window.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Rebuilds the list of direct children with their top left corners in client coordinates. The list
// is cleared first, so a repeated call leaves no duplicates.
void ch_div_config_t::collect_children() {
  children.clear();
  for (HWND child = ::GetWindow(handle.get(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // The info box is left out, so whatever uses `children` does not touch it.
    if (child == info_edit) continue;
    const RECT r = child_rect(child);
    children.push_back({child, POINT{r.left, r.top}});
  }
}

// Converts from screen to client coordinates; the null source window stands for the screen, and
// the 2 maps both corners of the rectangle in one call.
RECT ch_div_config_t::child_rect(HWND child) const {
  RECT r;
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, handle.get(), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace g_t
