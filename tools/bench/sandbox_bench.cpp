// The first picture through the plug-in host pool: through a cold pool (a host to start, its plug-ins
// to load) and through a warm one (the idle host of the last picture, reused within 5 s). The
// benchmark acts as the main program with a pool of its own; prints ms for both. Main thread.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "core/base/app_name.h"
#include "core/clients/sandbox.h"
#include "tests/helpers/plugin_host_support.h"

namespace {

constexpr int rounds = 20;

g_t::sandbox_t::host_settings_t bench_settings() {
  g_t::sandbox_t::host_settings_t s;
  s.timeout_s = 60;
  return s;
}

// ms of one picture through the pool; negative when it failed.
double picture_ms(g_t::sandbox_t& pool, std::string& png) {
  BITMAPINFO* info = nullptr;
  int info_size = 0;
  double t0 = now_seconds();
  void* pixels = pool.get_picture(nullptr, "bench.png", png.data(), static_cast<int>(png.size()), &info, &info_size);
  double ms = (now_seconds() - t0) * 1000;
  std::free(pixels);
  std::free(info);
  return pixels ? ms : -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int wmain() {
  g_t::test::host_run_t run("bench_pool");
  run.install_plugins({L"tiny_picture.spi", L"tiny_archive.spi", L"seven_zip_stand_in.spi"});
  std::string png = g_t::test::read_file_bytes(g_t::test::widen(run.fixture("pixels_3x2.png")));
  g_t::handle_t app_mutex(::CreateMutexW(nullptr, TRUE, (L"Global\\" + run.box.app_name() + L"_mutex").c_str()));
  g_t::sandbox_t::options_t options;
  options.pipe_name = L"\\\\.\\pipe\\" + run.box.app_name() + L"_sandbox";
  options.host_path = run.box.install(L"velkin_player_susie_host.exe");
  options.settings = bench_settings;
  options.allocate = std::malloc;

  std::vector<double> cold, warm;
  for (int i = 0; i < rounds; ++i) {
    auto pool = std::make_unique<g_t::sandbox_t>(options);
    double first = picture_ms(*pool, png);
    double again = picture_ms(*pool, png);
    if (first < 0 || again < 0) {
      std::printf("round %d: the pool failed a picture\n", i);
      return 1;
    }
    cold.push_back(first);
    warm.push_back(again);
  }
  std::printf("a %zu-byte PNG, %d rounds, median (fastest) ms per picture\n", png.size(), rounds);
  std::printf("cold pool (host start, plug-in list): %8.2f (%.2f)\n", median(cold), *std::min_element(cold.begin(), cold.end()));
  std::printf("warm pool (host reused):              %8.2f (%.2f)\n", median(warm), *std::min_element(warm.begin(), warm.end()));
  return 0;
}
