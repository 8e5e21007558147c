// Test helpers around a real saver process.
#include "tests/helpers/saver_support.h"

namespace g_t::test {

const wchar_t* const state_files[5] = {L"playlist.bin", L"pin.bin", L"ev_items.bin", L"viewer_cm.bin",
                                       L"viewer_bm.bin"};

std::wstring saver_pipe_name(const sandbox_t& box) { return L"\\\\.\\pipe\\" + box.app_name() + L"_saver"; }

handle_t open_process(DWORD pid) {
  return handle_t(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, pid));
}

bool wait_exit(const handle_t& process, DWORD ms, DWORD* code) {
  if (!process || ::WaitForSingleObject(process.get(), ms) != WAIT_OBJECT_0) return false;
  if (code) ::GetExitCodeProcess(process.get(), code);
  return true;
}

std::vector<std::wstring> tmp_files(const sandbox_t& box) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW fd;
  HANDLE find = ::FindFirstFileW((box.user_dir() + L"*.tmp").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(fd.cFileName);
  while (::FindNextFileW(find, &fd));
  ::FindClose(find);
  return names;
}

bool file_exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string bytes_of(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

}  // namespace g_t::test
