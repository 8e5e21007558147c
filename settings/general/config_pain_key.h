// The page "キー設定": a tree of the bindable commands, the bindings of the chosen one, a field that
// captures the next key, click, double click or wheel turn, and add and delete. Every change goes into
// the settings at once and the main windows in use refresh their shortcut texts. UI thread.
#pragma once
#include <utility>
#include <vector>

#include "core/settings/key.h"
#include "settings/frame/config_pane.h"
#include "ui/device/font.h"

namespace g_t {

class config_window_t;

class config_pain_key_t : public config_pane_t {
 public:
  enum class wnd_id_t : int { del_button = 1, add_button = 2, now_list = 3, add_edit = 4, tree = 5 };
  static constexpr int margin = 16, row_height = 24;
  static constexpr int no_command = 1;

  config_pain_key_t(main_window_base_t* mw, config_window_t* window);
  ~config_pain_key_t() override;

  // Refills the binding list with the chosen command's bindings, in stored order.
  void update_now_list();
  // Adds the pending input to the chosen command; false when refused.
  bool add();
  // Removes the first binding of the chosen command whose text is the selected entry's; false when none.
  bool remove_selected();

  config_window_t* window;
  HWND del_button = nullptr, add_button = nullptr, now_list = nullptr;
  HWND add_edit = nullptr;  // the capture field
  HWND tree = nullptr;
  font_t font;
  int chosen_command = no_command;
  key_t pending;                  // the last captured input; its command stays 1
  bool focus_arrived = false;     // the left release that follows the focusing click is not captured
  bool skip_release = false;      // the release that ends a captured double click is not captured
  std::vector<std::pair<HTREEITEM, int>> item_map;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  LRESULT on_message_edit(UINT message, WPARAM wparam, LPARAM lparam);
  void build_tree();
  void layout(int w, int h);
  void capture(UINT code, int sub_cmd, bool alt);
  // A button release, double click or wheel turn in the capture field.
  void capture_mouse(UINT message, int sub_cmd);
  void paint_edit();
  static LRESULT CALLBACK edit_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                    DWORD_PTR self);
};

}  // namespace g_t
