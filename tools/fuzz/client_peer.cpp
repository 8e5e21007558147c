// The reply peer's sandbox and the item notation of reply seeds. Runner thread.
#include "tools/fuzz/client_peer.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "core/base/app_name.h"
#include "core/base/bytes.h"
#include "playback/renderer/renderer_protocol.h"
#include "tools/fuzz/fuzz_target.h"

namespace g_t::fuzz {

// Prepares the folder from which a client will start its peer: the peer program is copied in under
// the expected name, and small files beside it carry the pipe suffix, the role and the replies.
// client_peer_t does this for a sandbox it owns, while the free functions serve a folder the
// caller already has. reply_bytes stands apart and turns a seed's textual items into the bytes
// that write_replies can store. Installing again overwrites the earlier copy.
void install_reply_peer(const std::wstring& dir, const wchar_t* program, const wchar_t* suffix) {
  if (!::CopyFileW((without_long_prefix(get_module_dir()) + L"fuzz_reply_peer.exe").c_str(), (dir + program).c_str(),
                   FALSE))
    throw std::runtime_error("the reply peer is not beside the program");
  const std::wstring s = suffix;
  // Each wide character is narrowed to one byte, so the suffix has to be plain ASCII.
  write_file(dir + L"peer_pipe.txt", bytes_t(s.begin(), s.end()));
}

void install_renderer_peer(const std::wstring& dir) {
  install_reply_peer(dir, renderer_exe_name, L"");
  const std::string role = "renderer";
  write_file(dir + L"peer_role.txt", bytes_t(role.begin(), role.end()));
}

void write_replies(const std::wstring& dir, const bytes_t& replies) {
  if (!write_file(dir + L"replies.bin", replies)) throw failure_t("the replies could not be written");
}

client_peer_t::client_peer_t(const char* label, const wchar_t* program, const wchar_t* suffix)
    : box_(std::make_unique<test::sandbox_t>(label)) {
  box_->make_user_dir();
  install_reply_peer(box_->dir(), program, suffix);
}

void client_peer_t::set_replies(const bytes_t& replies) { write_replies(box_->dir(), replies); }

bytes_t reply_bytes(const std::string& items) {
  bytes_t out;
  std::istringstream in(items);
  for (std::string item; in >> item;) {
    const size_t colon = item.find(':');
    // An item without a colon is all kind and has an empty value, so a bare "text" adds nothing.
    const std::string kind = item.substr(0, colon), value = colon == std::string::npos ? "" : item.substr(colon + 1);
    if (kind == "u32") {
      // Parsing as a signed 64-bit number first lets both -1 and 0xFFFFFFFF through; the cast
      // makes them the same four bytes.
      append_u32(out, static_cast<uint32_t>(std::strtoll(value.c_str(), nullptr, 0)));
    } else if (kind == "f64") {
      const double d = std::strtod(value.c_str(), nullptr);
      append_bytes(out, &d, sizeof d);
    } else if (kind == "text") {
      for (char c : value) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
      }
    } else if (kind == "hex") {
      // Digits are taken in pairs and an odd last one is dropped: "0A1" gives the single byte
      // 0x0A.
      for (size_t i = 0; i + 1 < value.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::strtoul(value.substr(i, 2).c_str(), nullptr, 16)));
    } else if (kind == "fill") {
      const size_t n = std::strtoul(value.c_str(), nullptr, 0);
      // The count's parse stops at the second colon: in "4:0xFF" n is 4, at is 1 and the byte is
      // read from "0xFF", giving four bytes of 0xFF.
      const size_t at = value.find(':');
      out.insert(out.end(), n, static_cast<uint8_t>(std::strtoul(value.c_str() + at + 1, nullptr, 0)));
    } else {
      throw std::runtime_error("a reply seed has the unknown item " + item);
    }
  }
  return out;
}

}  // namespace g_t::fuzz
