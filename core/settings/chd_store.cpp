// Saving, loading and renaming profile files in their folder. Called on the thread that owns the
// profile (the UI thread in the main program); no locking.
#include <windows.h>
#include <shlobj.h>

#include <cwctype>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/handles.h"
#include "core/base/thread_record.h"
#include "core/settings/ch_div_params.h"
#include "core/settings/chd_file.h"

namespace g_t {

std::wstring ch_div_dir() { return get_user_dir() + L"ch_div\\"; }

bool is_valid_profile_name(const std::wstring& name) {
  if (name == L"." || name == L"..") return false;
  for (wchar_t c : name)
    if (c < 32 || wcschr(L"<>:\"/\\|?*", c)) return false;
  // Device names stay devices whatever extension follows them.
  std::wstring base = name.substr(0, name.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (auto& c : base) c = std::towupper(c);
  static const wchar_t* const devices[] = {L"CON", L"PRN", L"AUX", L"NUL"};
  for (auto* d : devices)
    if (base == d) return false;
  if (base.size() == 4 && (base.starts_with(L"COM") || base.starts_with(L"LPT")) && base[3] >= L'1' && base[3] <= L'9')
    return false;
  return true;
}

std::vector<std::unique_ptr<ch_div_params_t>> load_profiles(const std::wstring& dir) {
  TRACE_ENTER();
  std::vector<std::unique_ptr<ch_div_params_t>> profiles;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((dir + L"*.chd").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return profiles;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // The pattern also matches longer extensions through short names: take ".chd" files only.
    std::wstring file = found.cFileName;
    if (file.size() <= 4 || ::CompareStringOrdinal(file.c_str() + file.size() - 4, -1, L".chd", -1, TRUE) != CSTR_EQUAL)
      continue;
    auto profile = std::make_unique<ch_div_params_t>();
    if (profile->load(dir, file.substr(0, file.size() - 4).c_str())) profiles.push_back(std::move(profile));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return profiles;
}

}  // namespace g_t

namespace {

// `dir` with a trailing backslash, created with any missing parents (an existing folder is fine).
std::wstring prepare_dir(const std::wstring& dir) {
  std::wstring d = dir;
  while (!d.empty() && (d.back() == L'\\' || d.back() == L'/')) d.pop_back();
  ::SHCreateDirectoryExW(nullptr, d.c_str(), nullptr);
  return d + L'\\';
}

bool write_all(HANDLE file, const g_t::byte_vector_t& bytes) {
  if (bytes.size() > MAXDWORD) return false;
  DWORD written = 0;
  return ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size() &&
         ::FlushFileBuffers(file);
}

}  // namespace

bool ch_div_params_t::save() const { return save(g_t::ch_div_dir()); }
bool ch_div_params_t::load(const wchar_t* profile_name) { return load(g_t::ch_div_dir(), profile_name); }
bool ch_div_params_t::rename(const wchar_t* new_name) { return rename(g_t::ch_div_dir(), new_name); }

bool ch_div_params_t::save(const std::wstring& dir) const {
  TRACE_ENTER();
  if (!g_t::is_valid_profile_name(name)) return false;
  std::wstring path = prepare_dir(dir) + name + L".chd";
  // The old file is replaced only by a complete new one: a failed write leaves it as it was.
  std::wstring temp = path + L".tmp";
  g_t::byte_vector_t bytes;
  serialize(bytes);
  g_t::file_handle_t file(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  bool written = write_all(file.get(), bytes);
  file.reset();
  if (!written || !::MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileW(temp.c_str());
    return false;
  }
  return true;
}

bool ch_div_params_t::load(const std::wstring& dir, const wchar_t* profile_name) {
  TRACE_ENTER();
  if (!profile_name || !g_t::is_valid_profile_name(profile_name)) return false;
  std::wstring path = prepare_dir(dir) + profile_name + L".chd";
  g_t::file_handle_t file(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || uint64_t(size.QuadPart) > g_t::max_chd_file_size)
    return false;
  name = profile_name;
  // Only the bytes actually read are parsed: a short read is a cut file, not stale memory.
  std::vector<uint8_t> buffer(size_t(size.QuadPart));
  size_t got = 0;
  while (got < buffer.size()) {
    DWORD n = 0;
    if (!::ReadFile(file.get(), buffer.data() + got, DWORD(buffer.size() - got), &n, nullptr) || n == 0) break;
    got += n;
  }
  return deserialize(buffer.data(), got);
}

bool ch_div_params_t::rename(const std::wstring& dir, const wchar_t* new_name) {
  TRACE_ENTER();
  if (!new_name || !g_t::is_valid_profile_name(name) || !g_t::is_valid_profile_name(new_name)) return false;
  std::wstring d = prepare_dir(dir);
  std::wstring from = d + name + L".chd", to = d + new_name + L".chd";
  if (!::MoveFileExW(from.c_str(), to.c_str(), 0)) return false;  // fails when `to` exists
  name = new_name;
  return true;
}
