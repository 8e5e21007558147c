// Start-up progress steps: PROG(statement) lists the statement on the splash while it runs and gives
// a spare window's step-by-step build a turn back to the message loop. UI thread.
#pragma once

namespace g_t {

// Where steps are listed (the splash); null when no splash is shown.
struct prog_sink_t {
  virtual void* add(const char* text) = 0;  // returns the entry whose step is running
  virtual void done(void* entry) = 0;

 protected:
  ~prog_sink_t() = default;
};

extern prog_sink_t* g_prog_sink;
// Called after every step: returns control to the message loop while a spare window is built.
extern void (*g_prog_yield)();

struct prog_step_t {
  explicit prog_step_t(const char* text) : entry(g_prog_sink ? g_prog_sink->add(text) : nullptr) {}
  // A statement that throws leaves its entry running; only a completed step is marked done.
  void complete() {
    if (entry && g_prog_sink) g_prog_sink->done(entry);
    if (g_prog_yield) g_prog_yield();
  }
  void* entry;
};

}  // namespace g_t

#define PROG(...)                                  \
  do {                                             \
    ::g_t::prog_step_t prog_step_(#__VA_ARGS__);   \
    __VA_ARGS__;                                   \
    prog_step_.complete();                         \
  } while (0)
