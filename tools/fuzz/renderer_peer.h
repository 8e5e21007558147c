// The reply peer in the WASAPI renderer's part, for the renderer's client (a playback process): the hidden
// window and its handshake, the one channel it hands out, and the input's bytes on that channel's pipes.
// The layout of the input, shared with the target that writes it. Main thread of the peer.
#pragma once
#include <cstdint>
#include <vector>

namespace g_t::fuzz {

// The input of one session: u32 n, n bytes written on d (the replies to the client's commands); u32 m,
// m bytes written on u (requests); the rest written on u_gt. A count beyond what remains takes the rest.
struct renderer_peer_input_t {
  std::vector<uint8_t> d, u, u_gt;
};
renderer_peer_input_t split_renderer_peer_input(const std::vector<uint8_t>& input);

// Runs the renderer's part until the client has written nothing for a while, or its pipes ended; never
// returns (the process ends with code 0).
[[noreturn]] void run_renderer_peer(const std::vector<uint8_t>& input);

}  // namespace g_t::fuzz
