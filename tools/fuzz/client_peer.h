// The far end of a client under hostile replies: a sandbox in which the reply peer is installed under
// the name of the program the client starts, with the replies it will write; and reply bytes written
// in the player stand-in's item notation, so that seeds read like the client's tests. Runner thread.
#pragma once
#include <memory>
#include <string>

#include "tests/support/sandbox.h"
#include "tools/fuzz/fuzz_input.h"

namespace g_t::fuzz {

class client_peer_t {
 public:
  // `program` is the file name the client starts; `suffix` names the pipe ("_player").
  client_peer_t(const char* label, const wchar_t* program, const wchar_t* suffix);

  test::sandbox_t& box() { return *box_; }
  // The replies the next started peer writes.
  void set_replies(const bytes_t& replies);

 private:
  std::unique_ptr<test::sandbox_t> box_;
};

// The reply peer installed as `program` in the folder `dir` (with its trailing backslash), connecting
// to the pipe named by `suffix`; and the replies the next peer started there writes.
void install_reply_peer(const std::wstring& dir, const wchar_t* program, const wchar_t* suffix);
// The reply peer installed in `dir` as the WASAPI renderer, in the renderer's part (renderer_peer.h): the
// replies file then holds the bytes of its channel's three written pipes.
void install_renderer_peer(const std::wstring& dir);
void write_replies(const std::wstring& dir, const bytes_t& replies);

// Bytes from items separated by blanks: u32:V (decimal or 0x hexadecimal, negative allowed), f64:V,
// text:S (the UTF-16 units of ASCII S), hex:HH.., fill:N:B. An item it does not know is a broken seed:
// the run stops.
bytes_t reply_bytes(const std::string& items);

}  // namespace g_t::fuzz
