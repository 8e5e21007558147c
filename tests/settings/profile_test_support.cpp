// The profile tests' per-user folder, player windows and name-editor answers. Test thread.
#include "tests/settings/profile_test_support.h"

#include <gtest/gtest.h>

#include "core/base/app_name.h"
#include "tests/support/sandbox.h"

namespace g_t::test {

namespace {

std::wstring& user_root() {
  static std::wstring root;
  return root;
}

// Points "%APPDATA%" into a fresh temporary folder before any test reads the settings.
class user_dir_environment_t : public ::testing::Environment {
 public:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    user_root() = std::wstring(temp) + L"velkin_profile_test_" + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(user_root().c_str(), nullptr);
    ::SetEnvironmentVariableW(L"APPDATA", user_root().c_str());
  }
  void TearDown() override { remove_tree(user_root() + L"\\"); }
};

const bool environment_added = (::testing::AddGlobalTestEnvironment(new user_dir_environment_t), true);

struct pending_answer_t {
  std::wstring text;
  answer_t how = answer_t::ok;
  seen_editor_t seen;
  UINT_PTR timer = 0;
} pending;

std::wstring text_of_window(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

void CALLBACK answer_proc(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND editor = ::FindWindowW(L"config_pain_ch_div_profile_t_text_editor_t", nullptr);
  if (!editor) return;
  ::KillTimer(nullptr, timer);
  pending.timer = 0;
  seen_editor_t& seen = pending.seen;
  seen.shown = true;
  seen.title = text_of_window(editor);
  HWND edit = ::GetDlgItem(editor, 1);
  seen.initial_text = text_of_window(edit);
  HWND settings = ::FindWindowW(L"config_window_t", nullptr);
  seen.settings_enabled = settings && ::IsWindowEnabled(settings);
  HWND owner = ::FindWindowW(L"plain_main_window", nullptr);
  seen.owner_enabled = owner && ::IsWindowEnabled(owner);
  ::GetWindowRect(editor, &seen.window);
  ::GetClientRect(editor, &seen.client);
  ::SetWindowTextW(edit, pending.text.c_str());
  switch (pending.how) {
    case answer_t::ok: ::SendMessageW(editor, WM_COMMAND, 2, 0); break;
    case answer_t::cancel: ::SendMessageW(editor, WM_COMMAND, 3, 0); break;
    case answer_t::close_box: ::SendMessageW(editor, WM_CLOSE, 0, 0); break;
    case answer_t::program_quit: ::PostQuitMessage(7); break;
  }
}

}  // namespace

std::wstring test_user_dir() { return get_user_dir(); }

player_windows_t::player_windows_t(HWND parent)
    : host(parent), window(std::make_unique<player_window_t>(&host)), view(window->view.get()) {}

void player_windows_t::init_audio_outputs() {
  ++rebuilds;
  view->init_audio_outputs(nullptr);
}

void player_windows_t::rename_audio_output(const std::wstring& old_name, const std::wstring& new_name) {
  ++rebuilds;
  g_t::rename_audio_output(view, old_name, new_name);
}

void player_windows_t::update_ch_div_params_async(int, const ch_div_params_t* params) {
  view->update_ch_div_params_async(params);
}

bool player_windows_t::get_ch_div_levels(int, const std::wstring& name, double* levels, std::wstring* info) {
  return cached_ch_div_levels(view, name, levels, info);
}

namespace {

std::wstring message_box_text;

BOOL CALLBACK find_static(HWND child, LPARAM text) {
  wchar_t cls[32] = {};
  ::GetClassNameW(child, cls, 32);
  if (std::wstring(cls) == L"Static" || std::wstring(cls) == L"STATIC") {
    const std::wstring shown = text_of_window(child);
    if (!shown.empty()) *reinterpret_cast<std::wstring*>(text) += shown;
  }
  return TRUE;
}

void CALLBACK message_box_proc(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = ::FindWindowW(L"#32770", nullptr);
  if (!box) return;
  ::KillTimer(nullptr, timer);
  message_box_text.clear();
  ::EnumChildWindows(box, find_static, reinterpret_cast<LPARAM>(&message_box_text));
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
}

}  // namespace

void answer_message_box() {
  message_box_text.clear();
  ::SetTimer(nullptr, 0, 10, message_box_proc);
}

const std::wstring& answered_message_box() { return message_box_text; }

void answer_name_editor(const std::wstring& text, answer_t how) {
  pending.text = text;
  pending.how = how;
  pending.seen = {};
  pending.timer = ::SetTimer(nullptr, 0, 10, answer_proc);
}

void stop_answering() {
  if (pending.timer) ::KillTimer(nullptr, pending.timer);
  pending.timer = 0;
}

const seen_editor_t& seen_editor() { return pending.seen; }

std::vector<std::wstring> list_texts(HWND list_box) {
  std::vector<std::wstring> texts;
  const int count = static_cast<int>(::SendMessageW(list_box, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[512] = {};
    ::SendMessageW(list_box, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    texts.emplace_back(text);
  }
  return texts;
}

std::wstring window_text_of(HWND window) { return text_of_window(window); }

bool file_exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace g_t::test
