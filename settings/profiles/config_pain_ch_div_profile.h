// The settings page of the channel-divider profiles: the list of profiles (one ".chd" file each, in the
// order of the settings' profile list), add, delete, rename, copy and edit, the small modal name editor,
// and the profile editors it opened. UI thread.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "settings/frame/config_pane.h"
#include "ui/device/font.h"

namespace g_t {

class ch_div_config_t;
class config_window_t;

class config_pain_ch_div_profile_t : public config_pane_t {
 public:
  struct id_t {
    enum : int { list_box = 1, add_button = 2, delete_button = 3, name_button = 4, edit_button = 5, copy_button = 6 };
  };

  // A small window that asks for a name; the constructor runs it in a nested message loop and returns
  // once OK, Cancel or the close box ended it. A loop ended by the program's own quit counts as Cancel,
  // and the quit is posted again for the loops outside.
  class text_editor_t {
   public:
    struct id_t {
      enum : int { edit = 1, ok_button = 2, cancel_button = 3 };
    };
    static constexpr int margin = 16, edit_h = 21, button_w = 100, button_h = 24;
    static constexpr int client_w = 300, client_h = 3 * margin + edit_h + button_h;

    text_editor_t(HWND parent, const wchar_t* title, const wchar_t* initial_text);
    ~text_editor_t();
    text_editor_t(const text_editor_t&) = delete;
    text_editor_t& operator=(const text_editor_t&) = delete;

    HWND handle = nullptr;
    font_t font;
    HWND edit = nullptr, ok_button = nullptr, cancel_button = nullptr;
    bool cancelled = false;
    std::wstring text;

   private:
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                          DWORD_PTR self);
    bool answered_ = false;  // OK, Cancel or the close box ended the loop
  };

  config_pain_ch_div_profile_t(main_window_base_t* mw, config_window_t* window);
  // Closes every profile editor it opened (one inside a handler goes once the handler returns), then the
  // controls.
  ~config_pain_ch_div_profile_t() override;

  // The pane of the open settings window; null while none is open.
  static config_pain_ch_div_profile_t* current();

  font_t font;
  HWND list_box = nullptr;
  HWND add_button = nullptr, delete_button = nullptr, name_button = nullptr, edit_button = nullptr,
       copy_button = nullptr;
  std::vector<ch_div_config_t*> editors;  // owned; an editor that closes itself leaves the list

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void layout(int w, int h);
  void add();
  void remove();
  void rename();
  void copy();
  void edit();
  // Every main window in use rebuilds its player's outputs from the profile list.
  void refresh();
  // The selected list entry when it indexes the profile list, else -1.
  int selected_profile() const;
  // Runs the name editor over the pane with the settings window and its owner disabled, so that neither
  // can be closed under the running command. False when it was cancelled or left empty.
  bool ask_name(const wchar_t* title_key, const std::wstring& initial, std::wstring* name);
  // Appends a saved record to the profile list and its name to the list box.
  void append(std::unique_ptr<ch_div_params_t> profile);
  config_window_t* window_;
};

// Whether some profile of the settings has this name (without regard to case).
bool is_profile_name_taken(const std::wstring& name);

}  // namespace g_t
