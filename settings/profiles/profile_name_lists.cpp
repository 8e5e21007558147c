// List-box and combo-box forms of a list of profile names, and the open editors of a profile. UI thread.
#include "settings/profiles/profile_name_lists.h"

#include <windows.h>

#include "settings/profiles/ch_div_config.h"
#include "settings/player/config_pain_audio.h"
#include "settings/profiles/config_pain_ch_div_profile.h"
#include "settings/frame/config_window.h"

namespace g_t {

namespace {

// The messages of one control kind.
struct list_messages_t {
  // Both tables below fill these by position, so a change of order here must be made there too.
  UINT get_count, get_text_len, get_text, insert, remove, get_selection, set_selection;
};
constexpr list_messages_t list_box_messages = {LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, LB_INSERTSTRING,
                                               LB_DELETESTRING, LB_GETCURSEL, LB_SETCURSEL};
constexpr list_messages_t combo_box_messages = {CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_INSERTSTRING,
                                                CB_DELETESTRING, CB_GETCURSEL, CB_SETCURSEL};

// One class serves both control kinds, because these list-box and combo-box messages take the same
// parameters and differ only in their numbers.
class control_names_t : public name_list_t {
 public:
  control_names_t(HWND control, const list_messages_t& m) : control_(control), m_(m) {}
  int count() const override { return static_cast<int>(::SendMessageW(control_, m_.get_count, 0, 0)); }
  std::wstring text(int i) const override {
    const LRESULT length = ::SendMessageW(control_, m_.get_text_len, i, 0);
    // An index out of range gives -1 (LB_ERR or CB_ERR) and is answered with an empty string.
    if (length < 0) return {};
    // The control writes a terminating null after the text: a name of 3 characters needs 4 here
    // and is cut back to 3 below.
    std::wstring t(static_cast<size_t>(length) + 1, L'\0');
    ::SendMessageW(control_, m_.get_text, i, reinterpret_cast<LPARAM>(t.data()));
    t.resize(static_cast<size_t>(length));
    return t;
  }
  void insert(int i, const std::wstring& name) override {
    ::SendMessageW(control_, m_.insert, i, reinterpret_cast<LPARAM>(name.c_str()));
  }
  void erase(int i) override { ::SendMessageW(control_, m_.remove, i, 0); }
  int selection() const override { return static_cast<int>(::SendMessageW(control_, m_.get_selection, 0, 0)); }
  // An index of -1 clears the selection in both control kinds.
  void select(int i) override { ::SendMessageW(control_, m_.set_selection, static_cast<WPARAM>(i), 0); }

 private:
  HWND control_;
  list_messages_t m_;
};

}  // namespace

std::vector<name_list_t*> open_profile_name_lists() {
  // Static, because the returned pointers refer to its elements; refilling it makes the pointers
  // of an earlier call invalid.
  static std::vector<control_names_t> lists;
  lists.clear();
  config_window_t* window = config_window_t::current();
  if (!window) return {};
  for (auto& pane : window->panes) {
    if (auto* profiles = dynamic_cast<config_pain_ch_div_profile_t*>(pane.get()))
      lists.emplace_back(profiles->list_box, list_box_messages);
    else if (auto* outputs = dynamic_cast<config_pain_audio_t*>(pane.get()))
      lists.emplace_back(outputs->combo, combo_box_messages);
  }
  // The addresses are collected in a second pass, since emplace_back may move the elements while
  // the vector grows.
  std::vector<name_list_t*> result;
  for (auto& list : lists) result.push_back(&list);
  return result;
}

void update_open_profile_editors(const ch_div_params_t& params) {
  config_pain_ch_div_profile_t* pane = config_pain_ch_div_profile_t::current();
  if (!pane) return;
  // The length -1 marks null-terminated strings, and TRUE ignores case.
  for (ch_div_config_t* editor : pane->editors)
    if (::CompareStringOrdinal(editor->params.name.c_str(), -1, params.name.c_str(), -1, TRUE) == CSTR_EQUAL) {
      // The file's state becomes the editor's Cancel point and its controls.
      editor->params = params;
      editor->set_params(editor->params);
    }
}

}  // namespace g_t
