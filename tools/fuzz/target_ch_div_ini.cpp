// Target "config_ch_div_ini": the channel divider's settings file, read through its settings object's
// whole read. Runner thread (the channel divider's UI thread).
#include <windows.h>

#include <memory>

#include "ch_div/settings/config_keys.h"
#include "ch_div/settings/config_params.h"
#include "tests/support/sandbox.h"
#include "tools/fuzz/fuzz_targets.h"

namespace g_t::fuzz {

namespace {

// Gives every value one of its own; texts carry Japanese characters.
struct changer_t {
  int n = 0;
  std::wstring text() { return L"入力" + std::to_wstring(++n); }
  void value(const wchar_t*, const wchar_t*, int& v) { v = 1000 + ++n; }
  void value(const wchar_t*, const wchar_t*, std::wstring& v) { v = text(); }
  void device_list(const wchar_t*, const wchar_t*, device_values_t& list) { list = {{text(), 10 + ++n}, {text(), -(10 + ++n)}}; }
};

class ch_div_ini_target_t : public target_t {
 public:
  std::string name() const override { return "config_ch_div_ini"; }
  void open() override { box_ = std::make_unique<test::sandbox_t>("fz_chcfg"); }

  // The file as the program writes it with every value at its default, and with every value changed.
  std::vector<seed_t> seeds() override {
    std::vector<seed_t> seeds;
    test::sandbox_t box("fz_chcfg_seed");
    for (int round = 0; round < 2; ++round) {
      std::wstring dir = box.dir() + (round ? L"changed\\" : L"plain\\");
      config_params_t c(dir);
      if (round) {
        changer_t changer;
        visit_ch_div_config_keys(c, changer);
      }
      c.write();
      seeds.push_back({round ? "changed" : "plain", read_file(c.settings_path())});
    }
    return seeds;
  }

  verdict_t run(const bytes_t& input) override {
    const std::wstring path = box_->dir() + L"config_ch_div.ini";
    if (!write_file(path, input)) throw failure_t("the input file could not be written");
    config_params_t settings(box_->dir());
    if (read_file(path) != input) throw failure_t("reading the settings changed the file");
    if (settings.player_audio_wasapi_buffer_size < min_buffer_ms || settings.player_audio_wasapi_buffer_size > max_buffer_ms ||
        settings.player_audio_dsound_buffer_size < min_buffer_ms || settings.player_audio_dsound_buffer_size > max_buffer_ms)
      throw failure_t("a buffer length outside its range was taken");
    // A file without `ver`, or with `ver` 1, changes nothing.
    return ::GetPrivateProfileIntW(L"application", L"ver", 1, path.c_str()) == 1 ? verdict_t::refused : verdict_t::accepted;
  }

  void close() override { box_.reset(); }

 private:
  std::unique_ptr<test::sandbox_t> box_;
};

}  // namespace

std::unique_ptr<target_t> make_config_ch_div_ini_target() { return std::make_unique<ch_div_ini_target_t>(); }

}  // namespace g_t::fuzz
