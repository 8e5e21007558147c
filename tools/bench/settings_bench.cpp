// Times the settings files in a temporary folder: the first write (every key missing), a write with
// nothing changed, a read of all three files, and each file's share of the unchanged write.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "core/settings/config_params.h"

namespace {

double ms(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int wmain() {
  wchar_t tmp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, tmp);
  std::wstring dir = std::wstring(tmp) + L"settings_bench_" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
  {
    g_t::config_params_t c(dir);
    c.ds_filters.push_back(std::make_unique<g_t::ds_filter_t>(g_t::ds_filter_t{L"video", {L"a", L"b", L"c"}}));
    for (int i = 0; i < 4; ++i) c.set_volume((L"device " + std::to_wstring(i)).c_str(), 50);
    std::printf("first write (all keys missing): %8.1f ms\n", ms([&] { c.write(); }));
    std::printf("write, nothing changed:         %8.1f ms\n", ms([&] { c.write(); }));
    std::printf("  config.ini only:              %8.1f ms\n", ms([&] {
                  c.write();  // includes the other two; subtract below
                }) - ms([&] { c.write_key_ini(); }) - ms([&] { c.write_ds_filters(); }));
    std::printf("  keys.ini (%d bindings):       %8.1f ms\n", c.keys_size, ms([&] { c.write_key_ini(); }));
    std::printf("  ds_filters.ini:               %8.1f ms\n", ms([&] { c.write_ds_filters(); }));
    std::printf("read of all three files:        %8.1f ms\n", ms([&] { c.read(); }));
  }
  for (auto* name : {L"config.ini", L"keys.ini", L"ds_filters.ini"}) ::DeleteFileW((dir + name).c_str());
  ::RemoveDirectoryW(dir.c_str());
  return 0;
}
