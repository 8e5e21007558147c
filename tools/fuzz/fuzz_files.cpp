// Whole-file reads and writes for the targets and their seeds, and a stream format they share. Any thread.
#include <windows.h>
#include <mmreg.h>

#include <cstdio>
#include <cstring>

#include "core/base/app_name.h"
#include "core/base/trace.h"
#include "tools/fuzz/fuzz_target.h"

namespace g_t::fuzz {

// Gives the targets their files: fixtures are looked up in a folder beside the program, read whole
// and turned into named seeds, and write_file stores bytes over whatever the path held. read_file
// reports failure only as an empty result, which fixture_seed relies on to detect a missing
// fixture.
std::wstring fixture_dir() { return without_long_prefix(get_module_dir()) + L"fixtures\\"; }

bytes_t read_file(const std::wstring& path) {
  bytes_t out;
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return out;
  uint8_t buffer[65536];
  DWORD n = 0;
  while (::ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n) out.insert(out.end(), buffer, buffer + n);
  ::CloseHandle(f);
  return out;
}

bool write_file(const std::wstring& path, const bytes_t& bytes) {
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  // An empty buffer skips the write, as the file just created is already right; a write that
  // stores fewer bytes than asked counts as failure.
  bool ok = bytes.empty() || (::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) && n == bytes.size());
  ::CloseHandle(f);
  return ok;
}

bool file_exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

seed_t fixture_seed(const wchar_t* name) {
  std::wstring path = fixture_dir() + name;
  bytes_t bytes = read_file(path);
  // An empty fixture is treated like a missing one and ends the process, so no run goes on without
  // its seed.
  if (bytes.empty()) {
    std::printf("missing fixture %ls\n", path.c_str());
    std::fflush(stdout);
    quick_exit_process(1);
  }
  std::wstring w = name;
  return {std::string(w.begin(), w.end()), std::move(bytes)};
}

bytes_t stereo_pcm_format() {
  WAVEFORMATEX f = {};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 2;
  f.nSamplesPerSec = 48000;
  f.wBitsPerSample = 16;
  // Two channels of 16 bits make 4 bytes a frame, and 48000 frames make 192000 bytes a second.
  f.nBlockAlign = 4;
  f.nAvgBytesPerSec = 48000 * 4;
  bytes_t out(18);
  std::memcpy(out.data(), &f, out.size());
  return out;
}

}  // namespace g_t::fuzz
