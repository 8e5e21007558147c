// The arithmetic between the positions the main program sees (units of 100 ms over the shown
// duration) and the graph's own times (100 ns over the graph's duration). Pure functions; any thread.
#pragma once
#include <cstdint>

namespace g_t {

struct seek_t {
  int64_t requested;  // the position asked for, 100 ns
  int64_t target;     // the graph position at the same fraction of the graph's own duration
};

// requested = p x 1,000,000; target = ((p x ds) / shown) x 1,000,000, truncating. A product beyond 64
// bits (a position far past any duration) seeks to the graph's end.
seek_t seek_position(uint32_t p, int64_t ds_duration, int64_t shown_duration);

// The position reported for the graph's current position c: the shown duration at the graph's end,
// else c moved by what the last seek's target differed from its request; in units of 100 ms.
uint32_t reported_position(int64_t c, int64_t ds_duration, int64_t shown_duration, int64_t requested,
                           int64_t target);

// The shown duration in units of 100 ms.
uint32_t reported_duration(int64_t shown_duration);

}  // namespace g_t
