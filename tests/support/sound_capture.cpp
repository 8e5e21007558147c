// Recording the null sink through parec; test thread.
#include "tests/support/sound_capture.h"

#include <audioclient.h>
#include <mmdeviceapi.h>

#include <atomic>
#include <cstring>

#include "core/base/com_ptr.h"
#include "tests/support/process.h"
#include "tests/support/sound_analysis.h"
#include "tests/support/sandbox.h"

namespace g_t::test {

namespace {

bool exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

int sink_rate() {
  ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  com_ptr_t<IMMDeviceEnumerator> devices;
  com_ptr_t<IMMDevice> device;
  com_ptr_t<IAudioClient> client;
  if (FAILED(::CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IMMDeviceEnumerator), devices.put_void())) ||
      FAILED(devices->GetDefaultAudioEndpoint(eRender, eConsole, device.put())) ||
      FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_INPROC_SERVER, nullptr, client.put_void())))
    return 0;
  WAVEFORMATEX* mix = nullptr;
  if (FAILED(client->GetMixFormat(&mix))) return 0;
  const int rate = static_cast<int>(mix->nSamplesPerSec);
  ::CoTaskMemFree(mix);
  return rate;
}

std::string unix_path(const std::wstring& windows_path) {
  using to_unix_t = char*(CDECL*)(const wchar_t*);
  static const auto to_unix = reinterpret_cast<to_unix_t>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!to_unix) return {};
  char* p = to_unix(windows_path.c_str());
  if (!p) return {};
  std::string s(p);
  ::HeapFree(::GetProcessHeap(), 0, p);
  return s;
}

sound_capture_t::sound_capture_t() {
  static std::atomic<int> counter{0};
  wchar_t tmp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, tmp);
  const std::wstring stem = std::wstring(tmp) + L"velkin_capture_" + std::to_wstring(::GetCurrentProcessId()) +
                            L"_" + std::to_wstring(counter++);
  raw_path_ = stem + L".raw";
  pid_path_ = stem + L".pid";
}

sound_capture_t::~sound_capture_t() {
  if (running_) stop();
  ::DeleteFileW(raw_path_.c_str());
  ::DeleteFileW(pid_path_.c_str());
  ::DeleteFileW((pid_path_ + L".done").c_str());
}

bool sound_capture_t::run_script(const std::wstring& args) {
  const std::string script = VELKIN_SOUND_CAPTURE_SCRIPT;
  std::wstring cmd = L"Z:\\bin\\sh \"" + widen(script) + L"\" " + args;
  std::vector<wchar_t> line(cmd.begin(), cmd.end());
  line.push_back(0);
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  // A Unix program: Wine starts it, but hands back no handle that can be waited on.
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  if (pi.hThread) ::CloseHandle(pi.hThread);
  if (pi.hProcess) ::CloseHandle(pi.hProcess);
  return true;
}

bool sound_capture_t::start(int rate) {
  ::DeleteFileW(pid_path_.c_str());
  ::DeleteFileW((pid_path_ + L".done").c_str());
  const std::string raw = unix_path(raw_path_), pid = unix_path(pid_path_);
  if (raw.empty() || pid.empty()) return false;
  if (!run_script(L"start \"" + widen(raw) + L"\" \"" + widen(pid) + L"\" " + std::to_wstring(rate))) return false;
  running_ = wait_until(5000, [&] { return exists(pid_path_); });
  if (!running_) return false;
  WIN32_FILE_ATTRIBUTE_DATA a = {};
  return ::GetFileAttributesExW(raw_path_.c_str(), GetFileExInfoStandard, &a) && (a.nFileSizeLow || a.nFileSizeHigh);
}

namespace {

std::vector<int16_t> samples_of(const std::string& bytes) {
  std::vector<int16_t> samples(bytes.size() / 4 * 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

}  // namespace

std::vector<int16_t> sound_capture_t::so_far() const { return samples_of(read_file_bytes(raw_path_)); }

bool sound_capture_t::wait_for_tone_to_end(double frequency, double level, DWORD ms, double seconds) const {
  constexpr size_t window = capture_rate / 100;
  return wait_until(ms, [&] {
    const std::vector<int16_t> s = so_far();
    const tone_span_t span = tone_span(s, 0, frequency, capture_rate, level);
    if (!span.found || span.end + capture_rate / 10 > s.size() / 2) return false;
    if (seconds <= 0) return true;
    const double steady = median_tone_amplitude(s, 0, frequency, capture_rate, span.first, span.end, level);
    const size_t from = span.first >= window ? span.first - window : 0;
    return sound_seconds(s, 0, capture_rate, from, span.end + window, steady) >= seconds - 0.03;
  });
}

std::vector<int16_t> sound_capture_t::stop() {
  if (!running_) return {};
  running_ = false;
  if (!run_script(L"stop \"" + widen(unix_path(pid_path_)) + L"\"")) return {};
  if (!wait_until(5000, [&] { return exists(pid_path_ + L".done"); })) return {};
  return samples_of(read_file_bytes(raw_path_));
}

}  // namespace g_t::test
