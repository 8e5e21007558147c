// The benchmarks' crossover profile: 4-way Linkwitz-Riley 4th order at 120 Hz, 1 kHz and 5 kHz in 80-bit
// precision, 8 correction bands per output pair, 8 outputs of 24 bits. Any thread.
#pragma once
#include <cstdint>

#include "core/settings/ch_div_params.h"

ch_div_params_t four_way_bench_profile(uint32_t rate);
