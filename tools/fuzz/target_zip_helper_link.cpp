// Target "zip_helper_link": the real plug-in host's ZIP adapter takes hostile replies from a peer
// started under the ZIP helper's name. The host is asked to list a ZIP archive and to extract one of
// its members, then pinged; it must answer the ping or end with a normal exit, in time and within its
// memory bound, whatever its helper sent. Runner thread.
#include <windows.h>

#include <memory>

#include "core/base/bytes.h"
#include "tools/fuzz/client_peer.h"
#include "tools/fuzz/fuzz_targets.h"
#include "tools/fuzz/server_run.h"

namespace g_t::fuzz {

namespace {

enum : int32_t { ping = 1, get_archive_info = 3, get_file = 4, set_timeout = 12 };

void i32(bytes_t& out, int32_t v) { append_bytes(out, &v, 4); }
void ansi(bytes_t& out, const std::string& text) {  // i32 byte count with the NUL, the bytes, the NUL
  i32(out, static_cast<int32_t>(text.size() + 1));
  append_bytes(out, text.c_str(), text.size() + 1);
}

// One member record of the helper's listing: method, position, sizes, time, folder, name, CRC.
std::string member(const char* name, size_t name_units, int position) {
  return "text:Deflate hex:0000 u32:" + std::to_string(position) + " u32:4 u32:4 u32:0 fill:400:0 text:" + name +
         " fill:" + std::to_string(400 - 2 * name_units) + ":0 u32:0 ";
}

class zip_helper_link_target_t : public target_t {
 public:
  std::string name() const override { return "zip_helper_link"; }
  bool is_pipe() const override { return true; }

  void open() override {
    run_ = std::make_unique<server_run_t>("fz_ziplink", L"velkin_player_susie_host.exe", L"_sandbox");
    install_reply_peer(run_->box().dir(), L"velkin_player_dot_net_host.exe", L"_dot_net_host");
    ::CopyFileW((fixture_dir() + L"members.zip").c_str(), (run_->box().dir() + L"members.zip").c_str(), FALSE);
    const std::string archive = std::string(run_->box().dir().begin(), run_->box().dir().end()) + "members.zip";
    i32(requests_, set_timeout);
    i32(requests_, 5000);
    i32(requests_, get_archive_info);
    i32(requests_, 0);
    ansi(requests_, archive);
    i32(requests_, get_file);
    i32(requests_, 0);
    ansi(requests_, archive);
    i32(requests_, 1);
    ansi(requests_, "ZIP");
    i32(requests_, ping);
  }

  // The helper's sound replies: a listing of two members (and the end record), then one member's
  // bytes; and its refusals of both.
  std::vector<seed_t> seeds() override {
    return {
        {"listing_member", reply_bytes("u32:2 " + member("a.txt", 5, 0) + member("b.png", 5, 1) +
                                       "fill:836:0 u32:4 hex:64617461")},
        {"refusals", reply_bytes("u32:-1 u32:-1")},
    };
  }

  verdict_t run(const bytes_t& input) override {
    write_replies(run_->box().dir(), input);
    session_t s = run_->run(requests_, [](const bytes_t& r) { return ends_with_ping_reply(r); }, quiet_ms);
    return s.verdict;
  }

  void close() override { run_.reset(); }

 private:
  // A host still waiting on its helper when no reply has come for this long is left to end with its
  // pipe.
  static constexpr DWORD quiet_ms = 2000;

  static bool ends_with_ping_reply(const bytes_t& r) {
    return r.size() >= 4 && r[r.size() - 4] == 0 && r[r.size() - 3] == 0 && r[r.size() - 2] == 0 && r[r.size() - 1] == 0;
  }

  std::unique_ptr<server_run_t> run_;
  bytes_t requests_;
};

}  // namespace

std::unique_ptr<target_t> make_zip_helper_link_target() { return std::make_unique<zip_helper_link_target_t>(); }

}  // namespace g_t::fuzz
