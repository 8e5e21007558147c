// Targets ".chd" (a profile file of any version, loaded from its folder) and "audio_output" (the
// audio-output record's wire form, as the playback process takes it). Runner thread.
#include <memory>

#include "core/settings/audio_output.h"
#include "core/settings/ch_div_params.h"
#include "tests/core/settings/chd_test_support.h"
#include "tests/support/sandbox.h"
#include "tools/fuzz/fuzz_targets.h"

namespace g_t::fuzz {

namespace {

// The same changed profile as every older version's writer made it, and the default profile.
std::vector<seed_t> profile_seeds() {
  std::vector<seed_t> seeds = {fixture_seed(L"default_v58.chd")};
  bytes_t current = test::serialized(test::changed_profile());
  for (uint32_t v = 1; v <= 58; ++v) seeds.push_back({"changed_v" + std::to_string(v), test::old_chd_image(current, v)});
  return seeds;
}

bytes_t wire(const player_audio_output_t& o) {
  bytes_t b;
  o.serialize(b);
  return b;
}

class chd_target_t : public target_t {
 public:
  std::string name() const override { return "chd"; }
  void open() override { box_ = std::make_unique<test::sandbox_t>("fz_chd"); }
  std::vector<seed_t> seeds() override { return profile_seeds(); }

  verdict_t run(const bytes_t& input) override {
    const std::wstring file = box_->dir() + L"fuzz.chd";
    if (!write_file(file, input)) throw failure_t("the input file could not be written");
    ch_div_params_t profile;
    bool loaded = profile.load(box_->dir(), L"fuzz");
    if (read_file(file) != input) throw failure_t("loading changed the file");
    if (!loaded) return verdict_t::refused;
    // What was read must write out again and read back as a profile.
    bytes_t again = wire_of(profile);
    ch_div_params_t copy;
    if (!copy.deserialize(again.data(), again.size())) throw failure_t("a loaded profile did not read back");
    return verdict_t::accepted;
  }

  void close() override { box_.reset(); }

 private:
  static bytes_t wire_of(const ch_div_params_t& p) {
    bytes_t b;
    p.serialize(b);
    return b;
  }
  std::unique_ptr<test::sandbox_t> box_;
};

class audio_output_target_t : public target_t {
 public:
  std::string name() const override { return "audio_output"; }

  std::vector<seed_t> seeds() override {
    player_audio_output_t plain(L"Wasapi-E: Speakers");
    plain.volume = -2500;
    plain.mute = 1;
    plain.pre_volume = 1750;
    player_audio_output_t divided(L"Room");
    divided.kind = player_audio_output_t::ch_div_kind;
    divided.params = test::changed_profile();
    player_audio_output_t plain_profile(L"Room");
    plain_profile.kind = player_audio_output_t::ch_div_kind;
    player_audio_output_t unknown(L"Later");
    unknown.kind = 2;
    return {{"plain", wire(plain)}, {"ch_div_changed", wire(divided)}, {"ch_div_default", wire(plain_profile)},
            {"unknown_kind", wire(unknown)}};
  }

  verdict_t run(const bytes_t& input) override {
    // A record already in use: a rejected input must leave every field of it as it was.
    player_audio_output_t record(L"In use");
    record.kind = player_audio_output_t::ch_div_kind;
    record.params.name = L"kept";
    record.volume = 77;
    record.selected = true;
    const bytes_t before = wire(record);
    if (!record.deserialize(input.data(), input.size())) {
      if (wire(record) != before || !record.selected || record.params.name != L"kept")
        throw failure_t("a rejected record was changed");
      return verdict_t::refused;
    }
    bytes_t again = wire(record);
    player_audio_output_t copy;
    if (!copy.deserialize(again.data(), again.size()) || wire(copy) != again)
      throw failure_t("an accepted record did not travel again unchanged");
    record.is_exclusive();
    return verdict_t::accepted;
  }
};

}  // namespace

std::unique_ptr<target_t> make_chd_target() { return std::make_unique<chd_target_t>(); }
std::unique_ptr<target_t> make_audio_output_target() { return std::make_unique<audio_output_target_t>(); }

}  // namespace g_t::fuzz
