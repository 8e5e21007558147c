// Targets "config_ini", "keys_ini" and "ds_filters_ini": one settings file of the main program, read
// through the settings object's whole read with the other two files missing. Runner thread.
#include <windows.h>

#include <memory>

#include "core/settings/config_params.h"
#include "tests/support/sandbox.h"
#include "tools/fuzz/fuzz_targets.h"

namespace g_t::fuzz {

namespace {

// Each target is one index into this array, and that index picks the file to write, the seeds and
// the version check. Seeds come from the settings object's own write, done in a separate sandbox.
// Each run then puts the input under the file's real name, builds a settings object on that
// folder, and checks that the input file kept its bytes and that neither of the other two
// appeared. The order matters to the factories at the end and to the test for index 2 in run().
const wchar_t* const settings_files[] = {L"config.ini", L"keys.ini", L"ds_filters.ini"};

// The three files as the program writes them: once with every value at its default, once with every
// list filled.
struct written_settings_t {
  bytes_t plain[3], filled[3];
};

// Round 0 writes an untouched settings object and round 1 a filled one, each in its own subfolder
// so that neither reads the other's files.
written_settings_t write_settings() {
  written_settings_t w;
  test::sandbox_t box("fz_cfg_seed");
  for (int round = 0; round < 2; ++round) {
    std::wstring dir = box.dir() + (round ? L"filled\\" : L"plain\\");
    ::CreateDirectoryW(dir.c_str(), nullptr);
    config_params_t c(dir);
    if (round) {
      c.lang = L"eng.lang";
      wcscpy(c.commands[0][0], L"メモ帳");
      wcscpy(c.commands[0][1], L"notepad.exe");
      c.commands_expand[0] = 1;
      for (int i = 0; i < 3; ++i) {
        // The index makes three distinct devices: volumes 0, -100 and -200, pre-volumes 1000 to
        // 1002, and only device 1 muted.
        std::wstring device = L"Wasapi: 出力 " + std::to_wstring(i);
        c.set_volume(device.c_str(), -100 * i);
        c.set_pre_volume(device.c_str(), 1000 + i);
        c.set_mute(device.c_str(), i == 1);
        c.set_is_soft_volume(device.c_str(), i);
      }
      c.susie_priority = {L"built-in WIC", L"axpng.spi", L"built-in ZIP"};
      c.keys_size = 2;
      c.keys[0] = {1028, WM_KEYDOWN, 'B', 1, 0, 0};
      c.keys[1] = {2051, WM_MOUSEWHEEL, -1, 0, 1, 0};
      c.ds_filters.push_back(std::make_unique<ds_filter_t>(ds_filter_t{L"映像", {L"LAV Video Decoder", L"madVR"}}));
      // A group without filters puts the empty list into the seed too.
      c.ds_filters.push_back(std::make_unique<ds_filter_t>(ds_filter_t{L"empty", {}}));
    }
    c.write();
    for (int f = 0; f < 3; ++f) (round ? w.filled : w.plain)[f] = read_file(dir + settings_files[f]);
  }
  return w;
}

class settings_target_t : public target_t {
 public:
  explicit settings_target_t(int file) : file_(file) {}

  std::string name() const override {
    std::wstring w = settings_files[file_];
    std::string n(w.begin(), w.end());
    // Only the first dot is replaced, so "config.ini" gives "config_ini".
    n[n.find('.')] = '_';
    return n;
  }
  void open() override { box_ = std::make_unique<test::sandbox_t>("fz_cfg"); }

  std::vector<seed_t> seeds() override {
    written_settings_t w = write_settings();
    return {{"plain", w.plain[file_]}, {"filled", w.filled[file_]}};
  }

  verdict_t run(const bytes_t& input) override {
    const std::wstring dir = box_->dir(), path = dir + settings_files[file_];
    if (!write_file(path, input)) throw failure_t("the input file could not be written");
    config_params_t settings(dir);
    // This compares with the input while the settings object is still alive, so its destructor is
    // not covered.
    if (read_file(path) != input) throw failure_t("reading the settings changed the file");
    for (int f = 0; f < 3; ++f)
      if (f != file_ && file_exists(dir + settings_files[f])) throw failure_t("reading the settings made a file");
    // config.ini and keys.ini of a version before 2 are ignored as a whole.
    if (file_ != 2 && static_cast<int>(::GetPrivateProfileIntW(file_ ? L"keys" : L"application", L"ver", 1, path.c_str())) < 2)
      return verdict_t::refused;
    // A missing "ver" reads as 1 and was refused above, while ds_filters.ini skips that test and
    // is accepted once the checks pass.
    return verdict_t::accepted;
  }

  void close() override { box_.reset(); }

 private:
  int file_;
  std::unique_ptr<test::sandbox_t> box_;
};

}  // namespace

std::unique_ptr<target_t> make_config_ini_target() { return std::make_unique<settings_target_t>(0); }
std::unique_ptr<target_t> make_keys_ini_target() { return std::make_unique<settings_target_t>(1); }
std::unique_ptr<target_t> make_ds_filters_ini_target() { return std::make_unique<settings_target_t>(2); }

}  // namespace g_t::fuzz
