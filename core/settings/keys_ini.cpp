// "keys.ini": the built-in bindings, reading the user's bindings and writing them in full. UI thread.
#include <windows.h>

#include <algorithm>
#include <iterator>

#include "core/base/thread_record.h"
#include "core/settings/config_params.h"
#include "core/settings/ini_file.h"

namespace g_t {

namespace {

constexpr int keys_ver = 2;
constexpr int key_down = WM_KEYDOWN;          // 256
constexpr int l_double = WM_LBUTTONDBLCLK;    // 515
constexpr int m_up = WM_MBUTTONUP;            // 520
constexpr int m_double = WM_MBUTTONDBLCLK;    // 521
constexpr int wheel = WM_MOUSEWHEEL;          // 522
constexpr int x_up = WM_XBUTTONUP;            // 524

// command, message, code (virtual key, X button number or wheel direction), Shift, Ctrl, Alt
const key_t builtin[] = {
    {14, key_down, VK_F7, 0, 0, 0},       // mute
    {13, key_down, VK_F8, 0, 0, 0},       // volume down
    {12, key_down, VK_F9, 0, 0, 0},       // volume up
    {1028, x_up, 1, 0, 0, 0},             // file list: back
    {1027, x_up, 2, 0, 0, 0},             // file list: forward
    {1060, key_down, VK_RETURN, 0, 0, 1}, // file list: full screen
    {1060, key_down, VK_F11, 0, 0, 0},
    {1055, m_up, 0, 0, 0, 0},             // file list: open in the viewer
    {1057, m_double, 0, 0, 0, 0},         // file list: open in the player
    {1056, m_up, 0, 0, 1, 0},             // ... in a new window
    {1058, m_double, 0, 0, 1, 0},
    {1029, l_double, 0, 0, 0, 0},         // file list: up
    {1047, key_down, VK_F3, 0, 0, 0},     // file list: find next
    {1048, key_down, VK_F3, 1, 0, 0},     // file list: find previous
    {1077, key_down, 'F', 0, 1, 0},       // file list: focus the search box
    {2033, key_down, VK_RETURN, 0, 0, 1}, // viewer: full screen
    {2033, key_down, VK_F11, 0, 0, 0},
    {2049, key_down, VK_LEFT, 0, 0, 0},   // viewer: a little left, right, on, back
    {2050, key_down, VK_RIGHT, 0, 0, 0},
    {2051, key_down, VK_DOWN, 0, 0, 0},
    {2052, key_down, VK_UP, 0, 0, 0},
    {2051, wheel, -1, 0, 0, 0},           // only here: reading a file drops these two
    {2052, wheel, 1, 0, 0, 0},
    {2001, l_double, 0, 0, 0, 0},         // viewer: file browser mode
    {2054, key_down, VK_HOME, 0, 0, 0},   // viewer: first and last of the folder
    {2055, key_down, VK_END, 0, 0, 0},
    {3004, key_down, VK_SPACE, 0, 0, 0},  // player: play or pause
    {3008, key_down, VK_RETURN, 0, 0, 1}, // player: full screen
    {3008, key_down, VK_F11, 0, 0, 0},
    {3001, l_double, 0, 0, 0, 0},         // player: file browser mode
    {4005, m_up, 0, 0, 0, 0},             // folder tree: open in the viewer, the player, new windows
    {4007, m_double, 0, 0, 0, 0},
    {4006, m_up, 0, 0, 1, 0},
    {4008, m_double, 0, 0, 1, 0},
    {5005, m_up, 0, 0, 0, 0},             // playlist: open in the viewer, the file browser, new windows
    {5003, m_double, 0, 0, 0, 0},
    {5006, m_up, 0, 0, 1, 0},
    {5004, m_double, 0, 0, 1, 0},
    {5027, key_down, VK_F3, 0, 0, 0},     // playlist: find in memory next, previous
    {5028, key_down, VK_F3, 1, 0, 0},
    {5024, key_down, 'F', 0, 1, 0},       // playlist: focus the search box
};

// The viewer's plain wheel bindings are built in; the viewer scrolls with the wheel by itself.
bool is_builtin_wheel(const key_t& k) {
  bool plain = !k.shift && !k.ctrl && !k.alt;
  return plain && k.message == wheel &&
         ((k.command == 2051 && k.subcode == -1) || (k.command == 2052 && k.subcode == 1));
}

}  // namespace

builtin_keys_t builtin_keys() { return {builtin, int(std::size(builtin))}; }

void config_params_t::read_key_ini() {
  TRACE_ENTER();
  lock_t lock(&cs_);
  ini_file_t f(dir_ + L"keys.ini");
  const wchar_t* s = L"keys";
  // The table has a fixed number of slots: a larger count keeps the first bindings.
  keys_size = std::clamp(f.read_int(s, L"keys_size", keys_size), 0, keys_capacity);
  for (int i = 0; i < keys_size; ++i) {
    key_t& k = keys[i];
    k.command = f.read_int(s, indexed_key(L"keys_cmd[%d]", i).c_str(), k.command);
    k.message = f.read_int(s, indexed_key(L"keys_code[%d]", i).c_str(), k.message);
    k.subcode = f.read_int(s, indexed_key(L"keys_sub_cmd[%d]", i).c_str(), k.subcode);
    k.shift = f.read_int(s, indexed_key(L"keys_is_shift[%d]", i).c_str(), k.shift);
    k.ctrl = f.read_int(s, indexed_key(L"keys_is_ctrl[%d]", i).c_str(), k.ctrl);
    k.alt = f.read_int(s, indexed_key(L"keys_is_alt[%d]", i).c_str(), k.alt);
  }
  key_t* end = std::remove_if(keys, keys + keys_size, is_builtin_wheel);
  std::fill(end, keys + keys_size, key_t{});
  keys_size = int(end - keys);
}

void config_params_t::write_key_ini() {
  TRACE_ENTER();
  if (!keys_writable_) return;
  ini_file_t f(dir_ + L"keys.ini");
  f.create_with_bom();
  const wchar_t* s = L"keys";
  f.write_int(s, L"ver", keys_ver);
  f.write_int(s, L"keys_size", keys_size);
  for (int i = 0; i < keys_size; ++i) {
    const key_t& k = keys[i];
    f.write_int(s, indexed_key(L"keys_cmd[%d]", i).c_str(), k.command);
    f.write_int(s, indexed_key(L"keys_code[%d]", i).c_str(), k.message);
    f.write_int(s, indexed_key(L"keys_sub_cmd[%d]", i).c_str(), k.subcode);
    f.write_int(s, indexed_key(L"keys_is_shift[%d]", i).c_str(), k.shift);
    f.write_int(s, indexed_key(L"keys_is_ctrl[%d]", i).c_str(), k.ctrl);
    f.write_int(s, indexed_key(L"keys_is_alt[%d]", i).c_str(), k.alt);
  }
  f.flush();
}

}  // namespace g_t
