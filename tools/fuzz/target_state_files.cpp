// Targets "playlist_bin" and "ev_items_bin": the file system's state-file readers, on the bytes for
// every input and, for every 64th, through a whole file system built on a per-user folder that holds
// the file, where an unreadable file must be moved aside whole and a readable one left alone.
// Runner thread (the file system's UI thread).
#include <windows.h>

#include <memory>

#include "filesys/filesys_t.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/support/sandbox.h"
#include "tools/fuzz/fuzz_targets.h"

namespace g_t::fuzz {

namespace {

constexpr uint64_t whole_file_every = 64;

bytes_t ev_items(std::initializer_list<std::wstring> queries) {
  bytes_t out;
  append_u32(out, 1);
  append_u32(out, static_cast<uint32_t>(queries.size()));
  for (const std::wstring& q : queries) append_sized_text(out, q.c_str(), q.size());
  return out;
}

class state_file_target_t : public target_t {
 public:
  explicit state_file_target_t(bool playlist) : playlist_(playlist) {}

  std::string name() const override { return playlist_ ? "playlist_bin" : "ev_items_bin"; }
  void open() override {
    box_ = std::make_unique<test::sandbox_t>("fz_state");
    box_->make_user_dir();
    count_ = 0;
  }

  std::vector<seed_t> seeds() override {
    if (playlist_) return {fixture_seed(L"playlist_v1.bin"), fixture_seed(L"playlist_v2.bin"), fixture_seed(L"playlist_v3.bin")};
    return {{"two", ev_items({L"abc", L"日本 語"})}, {"default", ev_items({L"velkin_player"})}, {"none", ev_items({})}};
  }

  verdict_t run(const bytes_t& input) override {
    bool readable = read_bytes(input);
    if (count_++ % whole_file_every == 0) read_whole_file(input, readable);
    return readable ? verdict_t::accepted : verdict_t::refused;
  }

  void close() override { box_.reset(); }

 private:
  bool read_bytes(const bytes_t& input) {
    if (!playlist_) {
      std::vector<std::wstring> queries = {L"untouched"};
      bool read = filesys_t::read_ev_items(input.data(), input.size(), queries);
      if (!read && queries != std::vector<std::wstring>{L"untouched"}) throw failure_t("a refused list changed the queries");
      queries_ = read ? queries : std::vector<std::wstring>();
      return read;
    }
    pl_item_t* root = filesys_t::read_playlist(input.data(), input.size());
    if (!root) return false;
    // A tree that was read is written again as the saver link would send it.
    test::window_scope_t all_windows(MAX_WINDOW);
    root->reset_is_save();
    root->check_is_save();
    byte_vector_t again{3};
    root->serialize(again);
    root->release();
    pl_item_t* copy = filesys_t::read_playlist(again.data(), again.size());
    if (!copy) throw failure_t("a tree that was read did not read back");
    copy->release();
    return true;
  }

  void read_whole_file(const bytes_t& input, bool readable) const {
    const std::wstring file = box_->user_dir() + (playlist_ ? L"playlist.bin" : L"ev_items.bin"), bad = file + L".bad";
    ::DeleteFileW(bad.c_str());
    if (!write_file(file, input)) throw failure_t("the input file could not be written");
    {
      filesys_t fs(box_->user_dir());
      if (playlist_ ? readable != (fs.pl_root != nullptr) : fs.ev_items != queries_)
        throw failure_t("the file system read the file otherwise than its reader");
    }
    if (readable) {
      if (read_file(file) != input || file_exists(bad)) throw failure_t("a readable file was changed or moved");
    } else if (file_exists(file) || read_file(bad) != input) {
      throw failure_t("an unreadable file was not moved aside whole");
    }
  }

  bool playlist_;
  uint64_t count_ = 0;
  std::vector<std::wstring> queries_;  // what the last list read gave (none when it was refused)
  std::unique_ptr<test::sandbox_t> box_;
};

}  // namespace

std::unique_ptr<target_t> make_playlist_bin_target() { return std::make_unique<state_file_target_t>(true); }
std::unique_ptr<target_t> make_ev_items_bin_target() { return std::make_unique<state_file_target_t>(false); }

}  // namespace g_t::fuzz
