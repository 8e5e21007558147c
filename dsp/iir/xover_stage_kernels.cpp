// The six crossover section kernels, in 64-bit two-lane and 80-bit form; run on the way's crossover thread.
#include <emmintrin.h>

#include "dsp/iir/xover_stage.h"

#include "dsp/iir/chain64.h"

namespace g_t {

namespace {

// Coefficients and state of the 64-bit form, held in registers for a whole block.
struct coef64_t {
  __m128d b0, b1, b2, a1, a2, sign_mask, minus_one;
};
struct state64_t {
  __m128d x1, x2, y1, y2, c;
};

// One channel of the 80-bit form.
struct coef80_t {
  float80_t b0, b1, b2, a1, a2;
};
struct state80_t {
  float80_t x1, x2, y1, y2, c;
};

// A 64-bit kernel of one stage with its coefficients and state in registers: built at the start of a
// block (flushing tiny state values first where the kernel does), called once per frame on both channels
// at once, and `save`d at the end. `step_t::step` (coef64_t, state64_t&, x) -> y is the kernel's arithmetic.
template <typename step_t>
struct kernel64_t {
  xover_stage_t& s;
  coef64_t k;
  state64_t st;

  explicit kernel64_t(xover_stage_t& stage) : s(stage) {
    if (step_t::flushes) s.flush_tiny();
    k = coef64_t{s.b0_2.load(), s.b1_2.load(),      s.b2_2.load(),    s.a1_2.load(),
                 s.a2_2.load(), s.sign_mask.load(), _mm_set1_pd(-1.0)};
    st = state64_t{s.x1_64.load(), s.x2_64.load(), s.y1_64.load(), s.y2_64.load(), s.c_64.load()};
  }
  __m128d operator()(__m128d x) { return step_t::step(k, st, x); }
  void save() {
    s.x1_64.store(st.x1), s.x2_64.store(st.x2), s.y1_64.store(st.y1), s.y2_64.store(st.y2);
    s.c_64.store(st.c);
  }
};

// Runs `step` (coef80_t, state80_t&, x) -> y over the block, channel by channel (they are independent).
template <typename Step>
void run80(xover_stage_t& s, frame80_t* frames, int32_t n, Step step) {
  set_x87_environment();
  const coef80_t k{s.b0_80, s.b1_80, s.b2_80, s.a1_80, s.a2_80};
  for (float80_t pair80_t::*ch : {&pair80_t::l, &pair80_t::r}) {
    state80_t st{s.x1_80.*ch, s.x2_80.*ch, s.y1_80.*ch, s.y2_80.*ch, s.c_80.*ch};
    for (int32_t i = 0; i < n; ++i) frames[i].*ch = step(k, st, frames[i].*ch);
    s.x1_80.*ch = st.x1, s.x2_80.*ch = st.x2, s.y1_80.*ch = st.y1, s.y2_80.*ch = st.y2;
    s.c_80.*ch = st.c;
  }
}

// Runs the block in the stage's precision: the 64-bit form over frames rounded to doubles, or the 80-bit
// form, which first flushes tiny state values when `flush80` is set.
template <typename step64_t, typename Step80>
void run_block(xover_stage_t& s, frame80_t* frames, int32_t n, bool flush80, Step80 step80) {
  if (n <= 0) return;
  if (s.is_80) {
    if (flush80) s.flush_tiny();
    run80(s, frames, n, step80);
    return;
  }
  kernel64_t<step64_t> k(s);
  for (int32_t i = 0; i < n; ++i) store_frame(frames[i], k(load_frame(frames[i])));
  k.save();
}

inline __m128d add(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
inline __m128d sub(__m128d a, __m128d b) { return _mm_sub_pd(a, b); }
inline __m128d mul(__m128d a, __m128d b) { return _mm_mul_pd(a, b); }

inline void shift2(state64_t& st, __m128d x, __m128d y) {
  st.x2 = st.x1, st.x1 = x, st.y2 = st.y1, st.y1 = y;
}
inline void shift2(state80_t& st, float80_t x, float80_t y) {
  st.x2 = st.x1, st.x1 = x, st.y2 = st.y1, st.y1 = y;
}
// The cascade's state: x1 = x, m1 (y1 slot) = m, p1 (x2 slot) = m, q1 (y2 slot) = y.
template <typename S, typename V>
inline void shift_pair(S& st, V x, V m, V y) {
  st.x1 = x, st.y1 = m, st.x2 = m, st.y2 = y;
}

// Second-order compensated sum of the 64-bit form (first-order sections use it with b2 = a2 = 0).
inline __m128d biquad_comp64(const coef64_t& k, state64_t& st, __m128d x) {
  const __m128d f = add(add(mul(k.b0, x), mul(k.b2, st.x2)), mul(k.b1, st.x1));
  const __m128d b = mul(add(mul(k.a1, st.y1), mul(k.a2, st.y2)), k.minus_one);
  return compensated_sum<false>(f, b, st.c, k.sign_mask);
}

// The 64-bit kernels' arithmetic, one frame of both channels.
struct biquad64_t {
  static constexpr bool flushes = true;
  static __m128d step(const coef64_t& k, state64_t& st, __m128d x) {
    const __m128d y = sub(add(add(mul(k.b2, st.x2), mul(k.b0, x)), mul(k.b1, st.x1)),
                          add(mul(k.a1, st.y1), mul(k.a2, st.y2)));
    shift2(st, x, y);
    return y;
  }
};
// The full second-order sum; b2 and a2 are zero.
struct first64_t {
  static constexpr bool flushes = true;
  static __m128d step(const coef64_t& k, state64_t& st, __m128d x) {
    const __m128d y = sub(add(add(mul(k.b2, st.x2), mul(k.b0, x)), mul(k.b1, st.x1)),
                          add(mul(k.a2, st.y2), mul(k.a1, st.y1)));
    shift2(st, x, y);
    return y;
  }
};
struct first_pair64_t {
  static constexpr bool flushes = true;
  static __m128d step(const coef64_t& k, state64_t& st, __m128d x) {
    const __m128d m = sub(add(mul(k.b0, x), mul(k.b1, st.x1)), mul(k.a1, st.y1));
    const __m128d y = sub(add(mul(k.b0, m), mul(k.b1, st.x2)), mul(k.a1, st.y2));
    shift_pair(st, x, m, y);
    return y;
  }
};
// The compensated kernels do not flush; first-order sections use the second-order sum.
struct biquad_comp64_t {
  static constexpr bool flushes = false;
  static __m128d step(const coef64_t& k, state64_t& st, __m128d x) {
    const __m128d y = biquad_comp64(k, st, x);
    shift2(st, x, y);
    return y;
  }
};
using first_comp64_t = biquad_comp64_t;
// The second section starts from the error the first one left; that one carries on to the next frame.
struct first_pair_comp64_t {
  static constexpr bool flushes = false;
  static __m128d step(const coef64_t& k, state64_t& st, __m128d x) {
    const __m128d m = compensated_sum<false>(add(mul(k.b0, x), mul(k.b1, st.x1)),
                                             mul(mul(k.a1, st.y1), k.minus_one), st.c, k.sign_mask);
    const __m128d y = compensated_sum<false>(add(mul(k.b0, m), mul(k.b1, st.x2)),
                                             mul(mul(k.a1, st.y2), k.minus_one), st.c, k.sign_mask);
    shift_pair(st, x, m, y);
    return y;
  }
};

}  // namespace

void xover_stage_t::run_biquad(frame80_t* frames, int32_t n) {
  run_block<biquad64_t>(*this, frames, n, true, [](const coef80_t& k, state80_t& st, float80_t x) {
    const float80_t y = (((k.b0 * x + k.b1 * st.x1) + k.b2 * st.x2) - k.a1 * st.y1) - k.a2 * st.y2;
    shift2(st, x, y);
    return y;
  });
}

void xover_stage_t::run_first(frame80_t* frames, int32_t n) {
  run_block<first64_t>(*this, frames, n, true, [](const coef80_t& k, state80_t& st, float80_t x) {
    const float80_t y = (k.b0 * x + k.b1 * st.x1) - k.a1 * st.y1;
    st.x1 = x, st.y1 = y;
    return y;
  });
}

void xover_stage_t::run_first_pair(frame80_t* frames, int32_t n) {
  run_block<first_pair64_t>(*this, frames, n, true, [](const coef80_t& k, state80_t& st, float80_t x) {
    const float80_t m = (k.b0 * x + k.b1 * st.x1) - k.a1 * st.y1;
    const float80_t y = (k.b0 * m + k.b1 * st.x2) - k.a1 * st.y2;
    shift_pair(st, x, m, y);
    return y;
  });
}

// Of the compensated kernels only the 80-bit biquad flushes.
void xover_stage_t::run_biquad_comp(frame80_t* frames, int32_t n) {
  run_block<biquad_comp64_t>(*this, frames, n, true, [](const coef80_t& k, state80_t& st, float80_t x) {
    const float80_t f = (x * k.b0 + st.x1 * k.b1) + st.x2 * k.b2;
    const float80_t b = -(st.y1 * k.a1 + st.y2 * k.a2);
    const float80_t y = compensated_sum<false>(f, b, st.c);
    shift2(st, x, y);
    return y;
  });
}

void xover_stage_t::run_first_comp(frame80_t* frames, int32_t n) {
  run_block<first_comp64_t>(*this, frames, n, false, [](const coef80_t& k, state80_t& st, float80_t x) {
    const float80_t f = x * k.b0 + st.x1 * k.b1;
    const float80_t b = -(st.y1 * k.a1);
    const float80_t y = compensated_sum<false>(f, b, st.c);
    st.x1 = x, st.y1 = y;
    return y;
  });
}

void xover_stage_t::run_first_pair_comp(frame80_t* frames, int32_t n) {
  run_block<first_pair_comp64_t>(*this, frames, n, false, [](const coef80_t& k, state80_t& st, float80_t x) {
    const float80_t m = compensated_sum<false>(x * k.b0 + st.x1 * k.b1, -(st.y1 * k.a1), st.c);
    const float80_t y = compensated_sum<false>(m * k.b0 + st.x2 * k.b1, -(st.y2 * k.a1), st.c);
    shift_pair(st, x, m, y);
    return y;
  });
}

void xover_chain64_t::add_section(uint32_t type, bool compensated, xover_stage_t& stage1, xover_stage_t& stage2) {
  auto add = [this](kernel_t k, xover_stage_t& s) {
    if (count < max_kernels) kernel[count] = k, stage[count++] = &s;
  };
  switch (type) {
    case xover_first_order: add(compensated ? first_comp : first, stage1); break;
    case xover_biquad:
    case xover_biquad_q_half:
    case xover_biquad_q_sqrt1_2: add(compensated ? biquad_comp : biquad, stage1); break;
    case xover_lr2: add(compensated ? first_pair_comp : first_pair, stage1); break;
    case xover_lr4:
      add(compensated ? biquad_comp : biquad, stage1);
      add(compensated ? biquad_comp : biquad, stage2);
      break;
    default: break;
  }
}

void xover_chain64_t::run(d2_t* frames, int32_t n) {
  if (n <= 0) return;
  auto same_kind = [this](int32_t i) {
    return kernel[i + 1] == kernel[i] && kernel[i + 2] == kernel[i] && kernel[i + 3] == kernel[i];
  };
  auto with_kernel = [this](int32_t i, auto f) {
    auto with = [&](auto k) {
      f(k);
      k.save();
    };
    xover_stage_t& s = *stage[i];
    switch (kernel[i]) {
      case biquad: with(kernel64_t<biquad64_t>(s)); break;
      case first: with(kernel64_t<first64_t>(s)); break;
      case first_pair: with(kernel64_t<first_pair64_t>(s)); break;
      case biquad_comp: with(kernel64_t<biquad_comp64_t>(s)); break;
      case first_comp: with(kernel64_t<first_comp64_t>(s)); break;
      case first_pair_comp: with(kernel64_t<first_pair_comp64_t>(s)); break;
    }
  };
  auto with_kernels4 = [this](int32_t i, auto f) {
    auto with = [&](auto k0) {
      using kernel_t = decltype(k0);
      kernel_t k[4] = {k0, kernel_t(*stage[i + 1]), kernel_t(*stage[i + 2]), kernel_t(*stage[i + 3])};
      f(k);
      for (kernel_t& one : k) one.save();
    };
    switch (kernel[i]) {
      case biquad: with(kernel64_t<biquad64_t>(*stage[i])); break;
      case first: with(kernel64_t<first64_t>(*stage[i])); break;
      case first_pair: with(kernel64_t<first_pair64_t>(*stage[i])); break;
      case biquad_comp: with(kernel64_t<biquad_comp64_t>(*stage[i])); break;
      case first_comp: with(kernel64_t<first_comp64_t>(*stage[i])); break;
      case first_pair_comp: with(kernel64_t<first_pair_comp64_t>(*stage[i])); break;
    }
  };
  run_chain(count, frames, n, same_kind, with_kernel, with_kernels4);
}

}  // namespace g_t
