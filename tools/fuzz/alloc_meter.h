// The allocation meter of a hostile-input run: every operator new of the process is counted, so that
// a reader that sizes memory by an untrusted count shows up even when it frees it again. Any thread.
#pragma once
#include <cstddef>

namespace g_t::fuzz {

// A single allocation larger than this is refused (std::bad_alloc) and recorded: no input may make
// the machine page, whatever the reader does with the failure.
constexpr size_t allocation_cap = size_t(512) << 20;

// Starts a new input: the peak becomes the bytes held now, the refused size 0.
void meter_reset();
// Most bytes held at once since the reset.
size_t meter_peak();
// Bytes held now.
size_t meter_current();
// The size of the largest allocation refused since the reset (0 when none).
size_t meter_refused();

}  // namespace g_t::fuzz
