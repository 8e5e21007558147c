// The profile editor's controls filled from a profile and read back into one, and its list of output
// devices. UI thread.
#include <cmath>

#include "core/settings/output_names.h"
#include "settings/profiles/ch_div_config.h"

namespace g_t {

namespace {

// Gives -1 (CB_ERR) when nothing is selected, so callers that index a table with it check the
// range first.
int selection(HWND combo) { return static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0)); }
// CB_SETCURSEL sends the parent no selection-change notification, so filling a list this way does
// not start the edit cycle. An index of -1 clears the selection.
void select(HWND combo, int index) { ::SendMessageW(combo, CB_SETCURSEL, index, 0); }

// Any nonzero flag ticks the box, but ticked() reads it back as exactly 1.
void tick(HWND box, uint32_t flag) { ::SendMessageW(box, BM_SETCHECK, flag ? BST_CHECKED : BST_UNCHECKED, 0); }
uint32_t ticked(HWND box) { return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0; }

// Numbers travel as an integer and its count of decimals, so a value goes from profile to field
// and back without rounding.
void show(dragging_input_float_t* field, int64_t value, uint32_t digits) {
  field->decimals = static_cast<int>(digits);
  field->set_value(value);
}
void read(const dragging_input_float_t* field, int64_t* value, uint32_t* digits) {
  *value = field->get_value();
  *digits = static_cast<uint32_t>(field->decimals);
}
// Divides by ten to the digit count: -35 with one digit gives -3.5, and with none -35.0.
double as_double(int64_t value, uint32_t digits) { return static_cast<double>(value) / std::pow(10.0, digits); }

// The index of the entry whose text equals `text` (without regard to case), or -1.
int find_entry(HWND combo, const std::wstring& text) {
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(::SendMessageW(combo, CB_GETLBTEXTLEN, i, 0));
    // CB_GETLBTEXTLEN leaves out the terminating null that CB_GETLBTEXT writes, so the buffer is
    // one character longer and is cut back afterwards.
    std::wstring entry(static_cast<size_t>(length) + 1, L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()));
    entry.resize(static_cast<size_t>(length));
    if (same_name(entry, text)) return i;
  }
  return -1;
}

// Returns the index the list itself reports for the new entry, which callers can select directly
// without assuming it was added at the end.
int add_entry(HWND combo, const std::wstring& text) {
  return static_cast<int>(::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

}  // namespace

void ch_div_config_t::set_params(ch_div_params_t& p) {
  // The list counts from 0 and the profile from 1: two ways are entry 1. get_params adds the 1
  // back.
  select(ways_combo, static_cast<int>(p.ways) - 1);
  // The position in rates is the list index, so 96000 selects entry 3. A rate that is not in the
  // table leaves the selection as it was.
  for (int i = 0; i < 8; ++i)
    if (rates[i] == static_cast<int>(p.out_samp)) select(out_samp_combo, i);
  select(filter_type_combo, static_cast<int>(p.filter_type));
  select(acc_combo, static_cast<int>(p.acc));
  for (int i = 0; i < way_count; ++i) {
    select(lp_filter_types_combo[i], static_cast<int>(p.lp_filter_types[i]));
    select(hp_filter_types_combo[i], static_cast<int>(p.hp_filter_types[i]));
  }

  for (int i = 0; i < way_count; ++i) {
    tick(lp_enable_check[i], p.lp_enable[i]);
    tick(hp_enable_check[i], p.hp_enable[i]);
    tick(invs_check[i], p.invs[i]);
  }
  for (int j = 0; j < 3; ++j) tick(link_check[j], p.link[j]);
  for (int k = 0; k < 8; ++k) tick(mask_check[k], p.mask[k]);

  for (int i = 0; i < way_count; ++i) {
    show(lp_xover[i].get(), p.lp_xover.value[i], p.lp_xover.digits[i]);
    show(lp_q[i].get(), p.lp_q.value[i], p.lp_q.digits[i]);
    show(hp_xover[i].get(), p.hp_xover.value[i], p.hp_xover.digits[i]);
    show(hp_q[i].get(), p.hp_q.value[i], p.hp_q.digits[i]);
    show(eq_hi_l[i].get(), p.eq_hi_l.value[i], p.eq_hi_l.digits[i]);
    show(volume[i].get(), p.volume.value[i], p.volume.digits[i]);
  }
  for (int k = 0; k < 2; ++k) show(balance[k].get(), p.balance.value[k], p.balance.digits[k]);
  show(master_vol.get(), p.master_vol.value, p.master_vol.digits);
  for (int b = 0; b < band_count; ++b)
    for (int i = 0; i < way_count; ++i) {
      show(eq_ls_freq[b][i].get(), p.eq_ls[b].freq.value[i], p.eq_ls[b].freq.digits[i]);
      show(eq_ls_q[b][i].get(), p.eq_ls[b].q.value[i], p.eq_ls[b].q.digits[i]);
      show(eq_ls_gain[b][i].get(), p.eq_ls[b].gain.value[i], p.eq_ls[b].gain.digits[i]);
      show(eq_ls_bw[b][i].get(), p.eq_ls_bw[b].value[i], p.eq_ls_bw[b].digits[i]);
      select(eq_ls_type_combo[b][i], static_cast<int>(p.eq_ls[b].type[i]));
    }

  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) matrix[r][c]->set_value(p.matrix[r][c]);
  // The value snaps at the rate the field already has; the new rate counts from the next value on.
  for (int i = 0; i < way_count; ++i) {
    // The second entry of each pair is the one shown; get_params writes the field's value to both.
    delay[i]->set_value(p.delay[i][1]);
    delay[i]->rate = static_cast<int>(p.out_samp);
  }

  // Another bit depth leaves the selection unchanged. The entry order here must match the bits
  // table in get_params.
  if (p.bits == 16) select(bits_combo, 0);
  if (p.bits == 24) select(bits_combo, 1);
  if (p.bits == 32) select(bits_combo, 2);

  if (output_listed_) {  // at construction the list is built afterwards, by its own rule
    // A device missing from the list is added under its stored name, so that reading the controls
    // back keeps it instead of replacing it with another one.
    int index = find_entry(output_combo, p.output);
    if (index < 0) index = add_entry(output_combo, p.output);
    select(output_combo, index);
  }
  // Comes last because the rule reads the filter family and section lists selected above.
  apply_filter_type_rule();
}

void ch_div_config_t::fill_output_list() {
  for (const std::wstring& name : list_output_names()) add_entry(output_combo, name);
  // A profile that names a device missing from the list gets an entry for it; one that names no
  // device takes the first entry.
  int index = find_entry(output_combo, params.output);
  if (index < 0) index = params.output.empty() ? 0 : add_entry(output_combo, params.output);
  select(output_combo, index);
  // From here on set_params selects the output itself; before this the list had no entries to
  // search.
  output_listed_ = true;
}

// Everything is gathered in a local profile that starts from its defaults, and `out` is written
// only at the end. The stored profile and `params` are left alone, so take_edit can compare the
// result with the stored one.
void ch_div_config_t::get_params(ch_div_params_t* out) {
  ch_div_params_t p;
  // No control edits the name, and it is the key by which the edit cycle finds the stored profile.
  p.name = params.name;
  p.ways = static_cast<uint32_t>(selection(ways_combo) + 1);
  int rate = selection(out_samp_combo);
  // Without a valid selection the first rate, 44100, is used, so the table is never indexed with
  // -1.
  p.out_samp = static_cast<uint32_t>(rates[rate >= 0 && rate < 8 ? rate : 0]);
  p.filter_type = static_cast<uint32_t>(selection(filter_type_combo));
  p.acc = static_cast<uint32_t>(selection(acc_combo));
  for (int i = 0; i < way_count; ++i) {
    p.lp_filter_types[i] = static_cast<uint32_t>(selection(lp_filter_types_combo[i]));
    p.hp_filter_types[i] = static_cast<uint32_t>(selection(hp_filter_types_combo[i]));
  }
  static constexpr uint32_t bits[3] = {16, 24, 32};
  const int bits_index = selection(bits_combo);
  // Falls back to 16 bits when nothing is selected.
  p.bits = bits[bits_index >= 0 && bits_index < 3 ? bits_index : 0];
  const int output = selection(output_combo);
  p.output.clear();
  // With no selection the output name stays empty.
  if (output >= 0) {
    const int length = static_cast<int>(::SendMessageW(output_combo, CB_GETLBTEXTLEN, output, 0));
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::SendMessageW(output_combo, CB_GETLBTEXT, output, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    p.output = text;
  }

  for (int i = 0; i < way_count; ++i) {
    p.lp_enable[i] = ticked(lp_enable_check[i]);
    p.hp_enable[i] = ticked(hp_enable_check[i]);
    p.invs[i] = ticked(invs_check[i]);
  }
  for (int j = 0; j < 3; ++j) p.link[j] = ticked(link_check[j]);
  for (int k = 0; k < 8; ++k) p.mask[k] = ticked(mask_check[k]);

  for (int i = 0; i < way_count; ++i) {
    read(lp_xover[i].get(), &p.lp_xover.value[i], &p.lp_xover.digits[i]);
    read(lp_q[i].get(), &p.lp_q.value[i], &p.lp_q.digits[i]);
    read(hp_xover[i].get(), &p.hp_xover.value[i], &p.hp_xover.digits[i]);
    read(hp_q[i].get(), &p.hp_q.value[i], &p.hp_q.digits[i]);
    read(eq_hi_l[i].get(), &p.eq_hi_l.value[i], &p.eq_hi_l.digits[i]);
    read(volume[i].get(), &p.volume.value[i], &p.volume.digits[i]);
  }
  for (int k = 0; k < 2; ++k) read(balance[k].get(), &p.balance.value[k], &p.balance.digits[k]);
  read(master_vol.get(), &p.master_vol.value, &p.master_vol.digits);
  for (int b = 0; b < band_count; ++b)
    for (int i = 0; i < way_count; ++i) {
      p.eq_ls[b].type[i] = static_cast<uint32_t>(selection(eq_ls_type_combo[b][i]));
      read(eq_ls_freq[b][i].get(), &p.eq_ls[b].freq.value[i], &p.eq_ls[b].freq.digits[i]);
      read(eq_ls_q[b][i].get(), &p.eq_ls[b].q.value[i], &p.eq_ls[b].q.digits[i]);
      read(eq_ls_gain[b][i].get(), &p.eq_ls[b].gain.value[i], &p.eq_ls[b].gain.digits[i]);
      read(eq_ls_bw[b][i].get(), &p.eq_ls_bw[b].value[i], &p.eq_ls_bw[b].digits[i]);
    }
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) p.matrix[r][c] = matrix[r][c]->get_value();
  // Both entries take the same field value, so they cannot differ after an edit.
  for (int i = 0; i < way_count; ++i) p.delay[i][0] = p.delay[i][1] = static_cast<int32_t>(delay[i]->get_value());

  // The constant is scaled by 10 to the 11th: 99978000000 / 100000000000 = 0.99978.
  p.coef_e11[0] = 99978000000;  // 0.99978; no control shows it
  // The floating-point copies are derived from the integers and digit counts just read, so this
  // must follow the reads above. A new field with such a copy needs its conversion here, or the
  // two forms would disagree.
  for (int i = 0; i < way_count; ++i) {
    p.lp_xover_f64[i] = as_double(p.lp_xover.value[i], p.lp_xover.digits[i]);
    p.hp_xover_f64[i] = as_double(p.hp_xover.value[i], p.hp_xover.digits[i]);
    p.volume_f64[i] = as_double(p.volume.value[i], p.volume.digits[i]);
    p.eq_hi_l_f64[i] = as_double(p.eq_hi_l.value[i], p.eq_hi_l.digits[i]);
  }
  p.master_vol_f64 = as_double(p.master_vol.value, p.master_vol.digits);
  for (int b = 0; b < 6; ++b)
    for (int i = 0; i < way_count; ++i) {
      p.eq_ls_f64[b].freq[i] = as_double(p.eq_ls[b].freq.value[i], p.eq_ls[b].freq.digits[i]);
      p.eq_ls_f64[b].q[i] = as_double(p.eq_ls[b].q.value[i], p.eq_ls[b].q.digits[i]);
      p.eq_ls_f64[b].gain[i] = as_double(p.eq_ls[b].gain.value[i], p.eq_ls[b].gain.digits[i]);
    }
  *out = p;
}

}  // namespace g_t
