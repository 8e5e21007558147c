// Test sandboxes: a program folder in the temporary path with its own "app_name.ini".
#include "tests/support/sandbox.h"

#include <shellapi.h>

#include <atomic>

#include "core/base/app_name.h"

namespace g_t::test {

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string read_file_bytes(const std::wstring& path) {
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  std::string out;
  char buf[65536];
  DWORD n = 0;
  while (::ReadFile(f, buf, sizeof buf, &n, nullptr) && n) out.append(buf, n);
  ::CloseHandle(f);
  return out;
}

void write_file_bytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD n = 0;
  ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  ::CloseHandle(f);
}

bool file_holds_text(const std::wstring& path, const std::wstring& text) {
  const std::string wanted(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  return read_file_bytes(path).find(wanted) != std::string::npos;
}

bool remove_tree(const std::wstring& dir) {
  std::wstring from = without_long_prefix(dir);
  while (!from.empty() && from.back() == L'\\') from.pop_back();
  if (::GetFileAttributesW(from.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  from.push_back(L'\0');  // double-NUL-terminated list
  SHFILEOPSTRUCTW op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NO_UI;
  ::SHFileOperationW(&op);
  return ::GetFileAttributesW(from.c_str()) == INVALID_FILE_ATTRIBUTES;
}

sandbox_t::sandbox_t(const std::string& label) {
  static std::atomic<int> counter{0};
  wchar_t tmp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, tmp);
  std::wstring stamp = std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(counter++);
  app_name_ = L"vt_" + widen(label) + L"_" + stamp;
  std::wstring root = std::wstring(tmp) + L"velkin_tests\\";
  ::CreateDirectoryW(root.c_str(), nullptr);
  dir_ = root + app_name_ + L"\\";
  remove_tree(dir_);
  ::CreateDirectoryW(dir_.c_str(), nullptr);
  write_app_name_ini("[global]\r\napp_name=" + std::string(app_name_.begin(), app_name_.end()) + "\r\n");
}

sandbox_t::~sandbox_t() {
  remove_tree(dir_);
  remove_tree(user_dir());
  remove_tree(temp_dir());
}

std::wstring sandbox_t::temp_dir() const {
  wchar_t tmp[MAX_PATH];
  DWORD n = ::GetTempPathW(MAX_PATH, tmp);
  return std::wstring(tmp, n < MAX_PATH ? n : 0) + app_name_ + L"\\";
}

std::wstring sandbox_t::plain_dir() const {
  std::wstring dir = without_long_prefix(dir_);
  while (!dir.empty() && dir.back() == L'\\') dir.pop_back();
  return dir;
}

std::wstring sandbox_t::user_dir() const {
  wchar_t appdata[512];
  ::ExpandEnvironmentStringsW(L"%APPDATA%", appdata, 512);
  return std::wstring(appdata) + L"\\" + app_name_ + L"\\";
}

void sandbox_t::make_user_dir() const { ::CreateDirectoryW(user_dir().c_str(), nullptr); }

std::wstring sandbox_t::install(const std::wstring& exe_name) const {
  std::wstring from = without_long_prefix(get_module_dir()) + exe_name;
  std::wstring to = dir_ + exe_name;
  ::CopyFileW(from.c_str(), to.c_str(), FALSE);
  return to;
}

std::wstring sandbox_t::install_main_program() const {
  install(L"velkin_player_saver.exe");
  install(L"velkin_player_susie_host.exe");
  return install(L"velkin_player_x86.exe");
}

std::wstring sandbox_t::install_main_program_and_playback() const {
  for (const wchar_t* helper : {L"velkin_player_player.exe", L"velkin_player_wasapi_renderer.exe",
                                L"velkin_player_dot_net_host.exe"})
    install(helper);
  return install_main_program();
}

void sandbox_t::use_wasapi_output() const {
  make_user_dir();
  const std::wstring config = user_dir() + L"config.ini";
  ::WritePrivateProfileStringW(L"application", L"ver", L"2", config.c_str());
  ::WritePrivateProfileStringW(L"player", L"player_audio_output", L"Wasapi: velkin_stereo", config.c_str());
}

void sandbox_t::write_app_name_ini(const std::string& bytes) const { write_file_bytes(dir_ + L"app_name.ini", bytes); }

}  // namespace g_t::test
