// Stands in for the playback process, installed under its file name in a test's sandbox. It connects
// to the player pipe as the real one does (one attempt, existing pipe only), reads every request
// whole with the real process's framing, logs it and answers from a script. Main thread only.
//
// Script: "player_script.txt" beside the program, read at start, one rule per line ('#' starts a
// comment):
//   start <items>    run before connecting (exit:5 ends without connecting, hang never connects,
//                    wait_go waits up to 20 s for the event "Local\<app name>_go" first)
//   <code> <items>   the answer to the next request of that code; several lines of one code are used
//                    in order, the last one for every further request
// Items, run in order (the bytes are written whenever the items pause or end):
//   u32:V      a 32-bit value, decimal or 0x hexadecimal, negative allowed
//   f64:V      a double
//   text:S     the units of S (ASCII), without count or NUL
//   hex:HH..   the bytes as written
//   fill:N:B   N bytes of the value B
//   pid        this process's id as a u32
//   sleep:MS   waits
//   hang       waits 60 s, then ends with code 6
//   exit:C     ends with code C
//   none       nothing (a rule of no items, or of "none" alone, gives no reply at all)
// A code without a rule gets the real process's answer to an item without a graph (0xFFFFFFFF for 2
// and 3, 1 for 7 to 12 and 16, 1000 for 22, 64 zero bytes for 26, an empty text for 27, a count of 0
// for 5 and 31, 0 otherwise); requests without a reply get none. After command 14 (and its rule, if any)
// the process ends with code 14; a broken pipe ends it with code 4.
//
// Log: "player_log_<process id>.txt" beside the program, created empty at start; one line per
// request: the decimal code, then, when the request has fields, a space and their bytes in lower-case
// hexadecimal. A request cut short is logged with what came and " cut".
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/clients/player_protocol.h"

namespace {

using items_t = std::vector<std::string>;

HANDLE g_pipe = INVALID_HANDLE_VALUE;
std::wstring g_log;
std::vector<uint8_t> g_out;  // reply bytes not yet written

std::wstring folder() { return g_t::without_long_prefix(g_t::get_module_dir()); }

std::string read_text_file(const std::wstring& path) {
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  std::string text;
  char buffer[4096];
  DWORD n = 0;
  while (::ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n) text.append(buffer, n);
  ::CloseHandle(f);
  return text;
}

void append_log(const std::string& line) {
  HANDLE f = ::CreateFileW(g_log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, 0, nullptr);
  DWORD n = 0;
  ::WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &n, nullptr);
  ::CloseHandle(f);
}

struct script_t {
  items_t start;
  std::map<uint32_t, std::vector<items_t>> rules;
  std::map<uint32_t, size_t> used;

  // The items for the next request of `code`; false when the script has no rule for it.
  bool next(uint32_t code, items_t* items) {
    auto it = rules.find(code);
    if (it == rules.end()) return false;
    size_t& k = used[code];
    *items = it->second[k < it->second.size() ? k : it->second.size() - 1];
    ++k;
    return true;
  }
};

script_t read_script() {
  script_t s;
  std::istringstream in(read_text_file(folder() + L"player_script.txt"));
  for (std::string line; std::getline(in, line);) {
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string head;
    if (!(words >> head)) continue;
    items_t items;
    for (std::string w; words >> w;) items.push_back(w);
    if (head == "start")
      s.start = items;
    else
      s.rules[static_cast<uint32_t>(std::strtoul(head.c_str(), nullptr, 0))].push_back(items);
  }
  return s;
}

void flush() {
  size_t done = 0;
  while (done < g_out.size()) {
    DWORD n = 0;
    if (!::WriteFile(g_pipe, g_out.data() + done, static_cast<DWORD>(g_out.size() - done), &n, nullptr) || !n) {
      ::ExitProcess(4);
    }
    done += n;
  }
  g_out.clear();
}

void put(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  g_out.insert(g_out.end(), b, b + n);
}

void put_u32(uint32_t v) { put(&v, sizeof v); }

void wait_go() {
  HANDLE e = nullptr;
  const std::wstring name = std::wstring(L"Local\\") + g_t::get_app_name() + L"_go";
  for (int i = 0; i < 2000 && !(e = ::OpenEventW(SYNCHRONIZE, FALSE, name.c_str())); ++i) ::Sleep(10);
  if (e) ::WaitForSingleObject(e, 20000);
}

void run(const items_t& items) {
  for (const std::string& item : items) {
    const size_t colon = item.find(':');
    const std::string key = item.substr(0, colon);
    const std::string arg = colon == std::string::npos ? std::string() : item.substr(colon + 1);
    if (key == "u32") {
      put_u32(static_cast<uint32_t>(std::strtoll(arg.c_str(), nullptr, 0)));
    } else if (key == "f64") {
      const double v = std::strtod(arg.c_str(), nullptr);
      put(&v, sizeof v);
    } else if (key == "text") {
      for (char c : arg) {
        const uint16_t unit = static_cast<uint8_t>(c);
        put(&unit, sizeof unit);
      }
    } else if (key == "hex") {
      for (size_t i = 0; i + 1 < arg.size(); i += 2) {
        const uint8_t b = static_cast<uint8_t>(std::strtoul(arg.substr(i, 2).c_str(), nullptr, 16));
        put(&b, 1);
      }
    } else if (key == "fill") {
      const size_t second = arg.find(':');
      const size_t n = std::strtoul(arg.substr(0, second).c_str(), nullptr, 0);
      const uint8_t b = static_cast<uint8_t>(std::strtoul(arg.substr(second + 1).c_str(), nullptr, 0));
      g_out.insert(g_out.end(), n, b);
    } else if (key == "pid") {
      put_u32(::GetCurrentProcessId());
    } else if (key == "sleep") {
      flush();
      ::Sleep(std::strtoul(arg.c_str(), nullptr, 0));
    } else if (key == "hang") {
      flush();
      ::Sleep(60000);
      ::ExitProcess(6);
    } else if (key == "exit") {
      flush();
      ::ExitProcess(std::strtoul(arg.c_str(), nullptr, 0));
    } else if (key == "wait_go") {
      wait_go();
    }  // "none" and anything unknown add nothing
  }
}

// What the real process answers before it has a graph.
void default_reply(uint32_t code) {
  switch (code) {
    case g_t::player_cmd_get_position:
    case g_t::player_cmd_get_duration: put_u32(0xFFFFFFFFu); break;
    case g_t::player_cmd_set_audio_output:
    case g_t::player_cmd_update_audio_output:
    case g_t::player_cmd_set_path:
    case g_t::player_cmd_set_mem:
    case g_t::player_cmd_init_graph:
    case g_t::player_cmd_play: put_u32(1); break;
    case g_t::player_cmd_get_volume: put_u32(1); break;
    case g_t::player_cmd_get_pre_volume: put_u32(1000); break;
    case g_t::player_cmd_get_ch_div_levels: g_out.insert(g_out.end(), 64, 0); break;
    case g_t::player_cmd_get_ch_div_info:
      put_u32(1);
      g_out.insert(g_out.end(), 2, 0);
      break;
    case g_t::player_cmd_get_state:
    case g_t::player_cmd_get_source_streams:
    case g_t::player_cmd_get_mute:
    case g_t::player_cmd_is_wasapi_e_:
    case g_t::player_cmd_get_audio_dev_type:
    case g_t::player_cmd_is_video:
    case g_t::player_cmd_repaint_video:
    case g_t::player_cmd_reopen:
    case g_t::player_cmd_get_ds_graph: put_u32(0); break;
    default: break;  // no reply
  }
}

// One request's fields, read with the real process's framing and kept for the log.
class request_t {
 public:
  request_t() = default;

  // The code; false when the pipe broke (or ended) before it came.
  bool read_code() {
    if (!bytes(4)) return false;
    std::memcpy(&code_, fields_.data(), 4);
    fields_.clear();
    return true;
  }
  uint32_t code() const { return code_; }

  bool bytes(size_t n) {
    const size_t at = fields_.size();
    fields_.resize(at + n);
    size_t done = 0;
    while (done < n) {
      DWORD got = 0;
      const DWORD part = n - done > 0x100000 ? 0x100000 : static_cast<DWORD>(n - done);
      if (!::ReadFile(g_pipe, fields_.data() + at + done, part, &got, nullptr) || !got) {
        fields_.resize(at + done);
        return false;
      }
      done += got;
    }
    return true;
  }
  bool u32(uint32_t* v = nullptr) {
    if (!bytes(4)) return false;
    if (v) std::memcpy(v, fields_.data() + fields_.size() - 4, 4);
    return true;
  }

  // All fields of the request; false when the pipe broke first.
  bool read_fields() {
    uint32_t n = 0, count = 0;
    switch (code_) {
      case 0: case 1: case 6: case 11: case 14: case 15: case 17: case 21: case 30: case 32: return u32();
      case 24: return u32() && u32();
      case 7: case 8: return u32(&n) && n <= (64u << 20) && bytes(n);
      case 9: return u32() && u32(&n) && n <= g_t::player_max_path && bytes((size_t(n) + 1) * 2) && u32();
      case 10: return u32() && u32(&n) && n <= (256u << 20) && bytes(n) && u32();
      case 29: return u32() && u32(&n) && n <= g_t::player_max_path && bytes((size_t(n) + 1) * 2);
      case 28:
        if (!u32(&count)) return false;
        for (uint32_t i = 0; i < count && static_cast<int32_t>(count) > 0; ++i)
          if (!u32(&n) || n > g_t::player_max_filter_name || !bytes(size_t(n) * 2)) return false;
        return true;
      default: return true;
    }
  }

  void log(bool whole) const {
    static const char digits[] = "0123456789abcdef";
    std::string line = std::to_string(code_);
    if (!fields_.empty()) line += ' ';
    for (uint8_t b : fields_) line += {digits[b >> 4], digits[b & 15]};
    if (!whole) line += " cut";
    append_log(line + "\r\n");
  }

 private:
  uint32_t code_ = 0;
  std::vector<uint8_t> fields_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  g_log = folder() + L"player_log_" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
  append_log("");
  script_t script = read_script();
  run(script.start);
  g_pipe = ::CreateFileW(g_t::make_pipe_name(g_t::player_pipe_suffix).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (g_pipe == INVALID_HANDLE_VALUE) return 3;
  for (;;) {
    request_t request;
    if (!request.read_code()) return 4;
    const uint32_t code = request.code();
    const bool whole = request.read_fields();
    request.log(whole);
    if (!whole) return 4;
    items_t items;
    if (script.next(code, &items)) {
      run(items);
    } else {
      default_reply(code);
    }
    flush();
    if (code == g_t::player_cmd_terminate) return 14;
  }
}
