// The scopes every command of a playback process opens: a reference for the call, and the busy mark
// of long requests. Any thread.
#pragma once
#include "player/process/process.h"

namespace g_t {

// Keeps the object alive for the call; the call's end may be the last release.
class player_view_t::process_t::ref_t {
 public:
  explicit ref_t(process_t* p) : p_(p) { p_->add_ref(); }
  ~ref_t() { p_->release(); }
  ref_t(const ref_t&) = delete;
  ref_t& operator=(const ref_t&) = delete;

 private:
  process_t* p_;
};

// Marks a long request for its whole run, also when it ends by an exception.
class player_view_t::process_t::busy_t {
 public:
  explicit busy_t(process_t* p) : p_(p) { ++p_->busy_count; }
  ~busy_t() { --p_->busy_count; }
  busy_t(const busy_t&) = delete;
  busy_t& operator=(const busy_t&) = delete;

 private:
  process_t* p_;
};

}  // namespace g_t
