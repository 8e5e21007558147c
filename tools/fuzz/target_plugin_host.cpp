// Target "plugin_host_requests": the real plug-in host takes hostile request streams on its pipe, with
// the stand-in plug-ins, the stand-in ZIP helper and small pictures and archives in its sandbox. Each
// input is followed by a ping; the host must answer it or end with a normal exit, in time and within
// its memory bound. A crash inside a plug-in ends the host quietly by design and counts as a refusal;
// a crash anywhere else is a failure. Runner thread.
#include <windows.h>
#include <shlobj.h>

#include <memory>

#include "core/base/app_name.h"
#include "core/base/bytes.h"
#include "tools/fuzz/fuzz_targets.h"
#include "tools/fuzz/server_run.h"

namespace g_t::fuzz {

namespace {

enum : int32_t {
  set_priority = 0,
  ping = 1,
  get_picture = 2,
  get_archive_info = 3,
  get_file = 4,
  get_file_file = 5,
  is_import_supported = 6,
  get_thumb_sf = 7,
  get_picture_size = 8,
  get_archive_exts = 9,
  get_import_exts = 10,
  configuration_dlg = 11,
  set_timeout = 12,
};

// A request stream built field by field in the sandbox protocol's forms.
struct requests_t {
  bytes_t data;
  requests_t& i32(int32_t v) {
    append_bytes(data, &v, 4);
    return *this;
  }
  requests_t& ansi(const std::string& text) {  // i32 byte count with the NUL, the bytes, the NUL
    i32(static_cast<int32_t>(text.size() + 1));
    append_bytes(data, text.c_str(), text.size() + 1);
    return *this;
  }
  requests_t& wide(const std::wstring& text) {  // i32 unit count with the NUL, the units, the NUL
    i32(static_cast<int32_t>(text.size() + 1));
    append_bytes(data, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return *this;
  }
  requests_t& block(const bytes_t& bytes) {  // i32 byte count, the bytes
    i32(static_cast<int32_t>(bytes.size()));
    append_bytes(data, bytes.data(), bytes.size());
    return *this;
  }
};

std::string ansi(const std::wstring& w) { return std::string(w.begin(), w.end()); }  // the sandbox's paths are ASCII

bytes_t u32s(std::initializer_list<uint32_t> values) {
  bytes_t out;
  for (uint32_t v : values) append_u32(out, v);
  return out;
}

class plugin_host_target_t : public target_t {
 public:
  std::string name() const override { return "plugin_host_requests"; }
  bool is_pipe() const override { return true; }

  void open() override {
    run_ = std::make_unique<server_run_t>("fz_host", L"velkin_player_susie_host.exe", L"_sandbox");
    test::sandbox_t& box = run_->box();
    box.install(L"velkin_player_dot_net_host.exe");
    ::CreateDirectoryW((box.dir() + L"plugins").c_str(), nullptr);
    for (const wchar_t* spi : {L"tiny_picture.spi", L"tiny_archive.spi"})
      ::CopyFileW((without_long_prefix(get_module_dir()) + spi).c_str(), (box.dir() + L"plugins\\" + spi).c_str(), FALSE);
    for (const wchar_t* f : {L"members.zip", L"pixels_3x2.png", L"pixels_3x2.bmp"})
      ::CopyFileW((fixture_dir() + f).c_str(), (box.dir() + f).c_str(), FALSE);
    // The tiny archive format of the stand-in plug-in: magic, member count, then name and bytes.
    bytes_t tarc = {'T', 'A', 'R', 'C'};
    append_u32(tarc, 2);
    for (const std::string& member : {std::string("a.tpic"), std::string("b.txt")}) {
      append_u32(tarc, static_cast<uint32_t>(member.size()));
      append_bytes(tarc, member.data(), member.size());
      append_u32(tarc, 4);
      append_bytes(tarc, "data", 4);
    }
    write_file(box.dir() + L"members.tarc", tarc);
  }

  // Sessions as the main program opens them (a time-out, then a request of each kind), on the
  // sandbox's pictures, archives and one shell item.
  std::vector<seed_t> seeds() override {
    test::sandbox_t& box = run_->box();
    const std::string dir = ansi(box.dir());
    bytes_t png = read_file(box.dir() + L"pixels_3x2.png"), bmp = read_file(box.dir() + L"pixels_3x2.bmp");
    bytes_t tpic = {'T', 'P', 'I', 'C'};
    append_bytes(tpic, u32s({2, 1}).data(), 8);
    append_bytes(tpic, "\x10\x20\x30\xff\x40\x50\x60\xff", 8);
    std::vector<seed_t> seeds;
    auto add = [&](const char* name, requests_t r) { seeds.push_back({name, std::move(r.data)}); };
    auto timed = [] { return std::move(requests_t().i32(set_timeout).i32(5000)); };
    add("picture_png", timed().i32(get_picture).i32(0).ansi("pixels_3x2.png").block(png));
    add("picture_tpic", timed().i32(get_picture).i32(0).ansi("a.tpic").block(tpic));
    add("picture_size", timed().i32(get_picture_size).i32(0).ansi("pixels_3x2.bmp").block(bmp));
    add("import_supported", timed().i32(is_import_supported).i32(0).ansi("a.png").block(png));
    add("priority_exts", timed()
                             .i32(set_priority).i32(3).wide(L"tiny picture").wide(L"built-in WIC").wide(L"built-in ZIP")
                             .i32(get_import_exts).i32(get_archive_exts));
    add("archive_zip", timed().i32(get_archive_info).i32(0).ansi(dir + "members.zip"));
    add("archive_tarc", timed().i32(get_archive_info).i32(0).ansi(dir + "members.tarc"));
    add("file_zip", timed().i32(get_file).i32(0).ansi(dir + "members.zip").i32(0).ansi("built-in ZIP"));
    add("file_tarc", timed().i32(get_file).i32(0).ansi(dir + "members.tarc").i32(8).ansi("tiny archive"));
    add("file_file", timed().i32(get_file_file).i32(0).ansi(dir + "members.tarc").i32(8).ansi("fuzz_member.tpic"));
    add("thumb", timed().i32(get_thumb_sf).i32(0).block(idlist_of(box.dir() + L"pixels_3x2.bmp")));
    add("config_dlg", timed().i32(configuration_dlg).i32(0).i32(0).wide(L"tiny picture"));
    // A stream that once crashed the host: a PNG whose chunk length runs past its bytes.
    seeds.push_back(fixture_seed(L"host_requests_png_chunk_past_end.bin"));
    return seeds;
  }

  verdict_t run(const bytes_t& input) override {
    bytes_t stream = input;
    append_bytes(stream, &ping_code, 4);
    session_t s = run_->run(stream, [](const bytes_t& r) { return ends_with_ping_reply(r); }, quiet_ms, SW_SHOWDEFAULT);
    // A plug-in that crashes takes the host with it, quietly: the main program starts another.
    if (s.verdict == verdict_t::crashed && s.crash_module.size() > 4 &&
        ::CompareStringOrdinal(s.crash_module.c_str() + s.crash_module.size() - 4, -1, L".spi", -1, TRUE) == CSTR_EQUAL)
      return verdict_t::refused;
    return s.verdict;
  }

  void close() override { run_.reset(); }

 private:
  static constexpr int32_t ping_code = ping;
  // A host still working on a request when no reply has come for this long is left to end with its pipe.
  static constexpr DWORD quiet_ms = 500;

  static bool ends_with_ping_reply(const bytes_t& r) {
    return r.size() >= 4 && r[r.size() - 4] == 0 && r[r.size() - 3] == 0 && r[r.size() - 2] == 0 && r[r.size() - 1] == 0;
  }

  // The shell's identifier list of a file, as the main program sends it for a thumbnail.
  static bytes_t idlist_of(const std::wstring& path) {
    PIDLIST_ABSOLUTE idl = nullptr;
    bytes_t out;
    if (SUCCEEDED(::SHParseDisplayName(path.c_str(), nullptr, &idl, 0, nullptr)) && idl) {
      auto* p = reinterpret_cast<const uint8_t*>(idl);
      out.assign(p, p + ::ILGetSize(idl));
      ::CoTaskMemFree(idl);
    }
    return out;
  }

  std::unique_ptr<server_run_t> run_;
};

}  // namespace

std::unique_ptr<target_t> make_plugin_host_requests_target() { return std::make_unique<plugin_host_target_t>(); }

}  // namespace g_t::fuzz
