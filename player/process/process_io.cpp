// Transfers on the player pipe and the three ways of running an exchange; the thread that holds cs.
#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "core/clients/pipe_server.h"
#include "player/process/process.h"
#include "player/process/process_scopes.h"

namespace g_t {

bool player_view_t::process_t::transfer(bool writing, void* p, int n, DWORD timeout_ms, bool past_step) {
  if (n < 0 || ended_ || (out_of_step_ && !past_step)) return false;
  if (pipe_transfer(pipe.get(), io_event_.get(), process.get(), writing, p, static_cast<size_t>(n), timeout_ms))
    return true;
  out_of_step_ = true;  // the pipe broke or the child ended: every later request fails at once
  return false;
}

bool player_view_t::process_t::read(void* p, int n) { return transfer(false, p, n, INFINITE, false); }

bool player_view_t::process_t::write(const void* p, int n) {
  return transfer(true, const_cast<void*>(p), n, INFINITE, false);
}

bool player_view_t::process_t::send(uint32_t code, std::initializer_list<uint32_t> fields) {
  if (!write_u32(code)) return false;
  for (uint32_t f : fields) write_u32(f);
  return true;
}

bool player_view_t::process_t::ask_u32(uint32_t code, uint32_t* reply, std::initializer_list<uint32_t> fields) {
  send(code, fields);
  return read_u32(reply);
}

void player_view_t::process_t::waited(const std::function<void()>& exchange) {
  a_wait([this, &exchange] {
    lock_t l(&cs);
    exchange();
  });
}

void player_view_t::process_t::failed() {
  // Raised directly: the exchange may run on the spot (a worker thread, a sync operation), where the
  // pool thread's way of failing would end the program.
  throw failed_t();
}

}  // namespace g_t
