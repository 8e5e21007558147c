// Target "plugin_host_client": the main program's plug-in host client takes hostile replies from a
// peer started under the host's name. Each input is one host of the client's pool that is asked every
// request with a reply in turn; a reply that breaks the protocol retires the host and fails the
// request, nothing may crash, hang or allocate by a count, and what a request hands out must hold what
// the client promises of it. Runner thread, which holds the host.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/base/bytes.h"
#include "core/clients/sandbox.h"
#include "core/clients/sandbox_replies.h"
#include "tools/fuzz/client_peer.h"
#include "tools/fuzz/fuzz_targets.h"

namespace g_t::fuzz {

namespace {

using host_t = sandbox_t::process_t;

// Reply blocks past this are refused (the client then retires the host), so that a count the client
// accepts below its own caps does not make the run page; the largest one asked for is recorded.
constexpr size_t block_bound = size_t(64) << 20;
size_t g_largest = 0;
void* bounded_allocate(size_t bytes) {
  if (bytes > g_largest) g_largest = bytes;
  return bytes > block_bound ? nullptr : std::malloc(bytes);
}

sandbox_t::host_settings_t host_settings() { return {}; }

// A whole picture: 3 x 2 pixels of 32 bits after a plain header.
const char* const header_3x2 = "u32:40 u32:3 u32:2 hex:01002000 u32:0 u32:24 u32:0 u32:0 u32:0 u32:0 ";

std::string data = "data";

// Every request with a reply, in the order of the seeds' replies; whether the host took them all.
bool ask_everything(host_t& host) {
  std::vector<std::wstring> exts;
  host.get_import_exts(&exts);
  host.get_archive_exts(&exts);
  BITMAPINFO* info = nullptr;
  int info_size = 0;
  void* pixels = host.get_picture(nullptr, "a.png", data.data(), 4, &info, &info_size);
  if (pixels && !sandbox_reply::bitmap_fits(info, static_cast<size_t>(info_size), 24 * 1024 * 1024))
    throw failure_t("a picture was handed out whose header does not describe pixels");
  std::free(pixels);
  std::free(info);
  int width = 0, height = 0;
  host.get_picture_size(nullptr, "a.png", data.data(), 4, &width, &height);
  std::string plugin;
  std::free(host.get_archive_info(nullptr, "a.zip", &plugin));
  int size = 0;
  std::free(host.get_file(nullptr, "a.zip", 0, &size, "p"));
  const std::string member = host.get_file_file(nullptr, "a.zip", 0, "m.txt");
  if (!member.empty() && !sandbox_reply::is_member_temp_path(member.c_str(), sandbox_reply::member_temp_folder()))
    throw failure_t("an extracted member outside the temporary folder was taken");
  ITEMIDLIST desktop = {};
  std::free(host.get_thumb_sf(nullptr, &desktop));
  return !host.failed;
}

class plugin_host_client_target_t : public target_t {
 public:
  std::string name() const override { return "plugin_host_client"; }
  bool is_pipe() const override { return true; }

  void open() override {
    peer_ = std::make_unique<client_peer_t>("fz_hclient", L"velkin_player_susie_host.exe", L"_sandbox");
    test::sandbox_t& box = peer_->box();
    app_mutex_.reset(::CreateMutexW(nullptr, TRUE, (L"Global\\" + box.app_name() + L"_mutex").c_str()));
    sandbox_t::options_t o;
    o.pipe_name = L"\\\\.\\pipe\\" + box.app_name() + L"_sandbox";
    o.host_path = box.dir() + L"velkin_player_susie_host.exe";
    o.member_folder = sandbox_reply::member_temp_folder();  // the folder the seeds' replies name
    o.settings = host_settings;
    o.allocate = bounded_allocate;
    o.connect_timeout_ms = 20000;
    pool_ = std::make_unique<sandbox_t>(o);
  }

  // Sound replies to every request, as the client's tests give them; and a host that lists no
  // extensions and fails each picture and archive with its failure mark.
  std::vector<seed_t> seeds() override {
    const std::string temp_member = sandbox_reply::member_temp_folder() + "m.txt";
    bytes_t path;
    append_u32(path, static_cast<uint32_t>(temp_member.size() + 1));
    append_bytes(path, temp_member.c_str(), temp_member.size() + 1);
    bytes_t sound = reply_bytes("u32:9 text:png hex:0000 text:jpg hex:0000 hex:0000 u32:5 text:zip hex:0000 hex:0000 "
                                "u32:24 fill:24:0x80 u32:40 " + std::string(header_3x2) + "u32:3 u32:2 "
                                "u32:429 fill:428:0x41 hex:00 u32:4 hex:7a697000 "
                                "u32:4 hex:64617461 ");
    sound.insert(sound.end(), path.begin(), path.end());
    const bytes_t thumb = reply_bytes("u32:64 " + std::string(header_3x2) + "fill:24:0x80");
    sound.insert(sound.end(), thumb.begin(), thumb.end());
    bytes_t marks = reply_bytes("u32:0 u32:0 u32:0xFFFFFFFF u32:0 u32:0 u32:0xFFFFFFFF");
    return {{"sound", sound}, {"failure_marks", marks}};
  }

  verdict_t run(const bytes_t& input) override {
    peer_->set_replies(input);
    g_largest = 0;
    // A start the system refuses now and then (under Wine a new process may fail its own start) gives
    // no host, as one that never connects does: the next start is tried, as the next request would.
    host_t* host = nullptr;
    for (int attempt = 0; attempt < 3 && !host; ++attempt) host = pool_->get_process(false);
    if (!host) throw failure_t("the pool gave no host");
    bool whole = false;
    try {
      whole = host->started() && ask_everything(*host);
    } catch (...) {
      pool_->erase_process(host);
      pool_->release_process(host);
      throw;
    }
    // The next input starts a new host, which reads its replies as it starts.
    pool_->erase_process(host);
    pool_->release_process(host);
    return whole ? verdict_t::accepted : verdict_t::refused;
  }

  void close() override {
    pool_.reset();
    peer_.reset();
  }

 private:
  std::unique_ptr<client_peer_t> peer_;
  handle_t app_mutex_;
  std::unique_ptr<sandbox_t> pool_;
};

}  // namespace

std::unique_ptr<target_t> make_plugin_host_client_target() { return std::make_unique<plugin_host_client_target_t>(); }

}  // namespace g_t::fuzz
