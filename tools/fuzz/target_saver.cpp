// Target "saver_requests": the real saver process takes a hostile message stream on its pipe. It must
// acknowledge each whole message with 1, and once the pipe ends leave in each state file the newest
// acknowledged blob of its kind and the file as it was otherwise; an empty newest blob writes nothing,
// so the file then holds what it held or an earlier blob of its kind that a flush caught. Runner
// thread.
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/base/bytes.h"
#include "core/clients/saver_protocol.h"
#include "tools/fuzz/fuzz_targets.h"
#include "tools/fuzz/server_run.h"

namespace g_t::fuzz {

namespace {

const wchar_t* const state_files[saver_kind_count] = {L"playlist.bin", L"pin.bin", L"ev_items.bin", L"viewer_cm.bin",
                                                      L"viewer_bm.bin"};
const wchar_t* const tmp_files[saver_kind_count] = {L"playlist.tmp", L"pin.tmp", L"ev_items.tmp", L"viewer_cm.tmp",
                                                    L"viewer_bm.tmp"};

void message(bytes_t& out, uint32_t kind, const std::string& blob) {
  append_u32(out, kind);
  append_u32(out, static_cast<uint32_t>(blob.size()));
  out.insert(out.end(), blob.begin(), blob.end());
}

// What the saver must make of a stream: how many messages are whole, the newest blob of each kind,
// and the kind's earlier blobs that were not empty (its flush thread may write one before an empty
// newest one arrives, which then writes nothing).
struct expected_t {
  size_t whole = 0;
  bool sent[saver_kind_count] = {};
  bytes_t newest[saver_kind_count];
  std::vector<bytes_t> earlier[saver_kind_count];
};

expected_t expect(const bytes_t& stream) {
  expected_t e;
  size_t at = 0;
  while (stream.size() - at >= 8) {
    uint32_t kind, size;
    std::memcpy(&kind, stream.data() + at, 4);
    std::memcpy(&size, stream.data() + at + 4, 4);
    if (stream.size() - at - 8 < size) break;
    if (kind < saver_kind_count) {
      if (!e.newest[kind].empty()) e.earlier[kind].push_back(e.newest[kind]);
      e.sent[kind] = true;
      e.newest[kind].assign(stream.begin() + static_cast<ptrdiff_t>(at + 8), stream.begin() + static_cast<ptrdiff_t>(at + 8 + size));
    }
    at += 8 + size;
    ++e.whole;
  }
  return e;
}

class saver_target_t : public target_t {
 public:
  std::string name() const override { return "saver_requests"; }
  bool is_pipe() const override { return true; }
  void open() override { run_ = std::make_unique<server_run_t>("fz_saver", L"velkin_player_saver.exe", saver_pipe_suffix); }

  std::vector<seed_t> seeds() override {
    bytes_t each, twice, unknown, empty;
    for (uint32_t k = 0; k < saver_kind_count; ++k) message(each, k, "blob of kind " + std::to_string(k));
    message(twice, saver_pin, "older pins");
    message(twice, saver_playlist, std::string("\x03playlist", 9));
    message(twice, saver_pin, "newer pins");
    message(unknown, 7, "a kind this saver does not keep");
    message(unknown, saver_viewer_bm, "bookmarks");
    message(empty, saver_everything, "");
    message(empty, saver_viewer_cm, "positions");
    return {{"each_kind", each}, {"twice", twice}, {"unknown_kind", unknown}, {"empty_blob", empty}};
  }

  verdict_t run(const bytes_t& input) override {
    const std::wstring dir = run_->box().user_dir();
    for (uint32_t k = 0; k < saver_kind_count; ++k) {
      write_file(dir + state_files[k], old_bytes(k));
      ::DeleteFileW((dir + tmp_files[k]).c_str());
    }
    expected_t e = expect(input);
    const size_t reply_bytes = 4 * e.whole;
    session_t s = run_->run(input, [&](const bytes_t& r) { return r.size() >= reply_bytes; }, 10000);
    if (s.verdict == verdict_t::crashed || s.verdict == verdict_t::hung) return s.verdict;
    if (s.replies.size() != reply_bytes) throw failure_t("the saver acknowledged " + std::to_string(s.replies.size() / 4) +
                                                          " of " + std::to_string(e.whole) + " whole messages");
    for (size_t at = 0; at < s.replies.size(); at += 4)
      if (s.replies[at] != saver_reply || s.replies[at + 1] || s.replies[at + 2] || s.replies[at + 3])
        throw failure_t("an acknowledgement was not 1");
    for (uint32_t k = 0; k < saver_kind_count; ++k) {
      const bytes_t stored = read_file(dir + state_files[k]);
      if (e.sent[k] && !e.newest[k].empty()) {
        if (stored != e.newest[k]) throw failure_t("a state file does not hold its kind's newest blob");
      } else if (stored != old_bytes(k) &&
                 std::find(e.earlier[k].begin(), e.earlier[k].end(), stored) == e.earlier[k].end()) {
        throw failure_t("a state file holds what was never sent as its kind");
      }
      if (file_exists(dir + tmp_files[k])) throw failure_t("a .tmp file was left");
    }
    return e.whole ? verdict_t::accepted : verdict_t::refused;
  }

  void close() override { run_.reset(); }

 private:
  static bytes_t old_bytes(uint32_t kind) {
    std::string text = "stored before, kind " + std::to_string(kind);
    return bytes_t(text.begin(), text.end());
  }
  std::unique_ptr<server_run_t> run_;
};

}  // namespace

std::unique_ptr<target_t> make_saver_requests_target() { return std::make_unique<saver_target_t>(); }

}  // namespace g_t::fuzz
