// Correction-band kernels over a stereo ring, forward and inverse form, plain and compensated, in 64-bit
// two-lane and 80-bit form; run on the output pair's band thread.
#include <emmintrin.h>

#include "dsp/iir/eq_stage.h"

#include "dsp/iir/chain64.h"

namespace g_t {

namespace {

// Members follow the slot order c0..c5, and the brace initialisers below depend on it. The forward
// steps do not read g, the inverse steps do not read b0.
struct coef64_t {
  __m128d b0, b1, b2, a1, a2, g;
};
struct state64_t {
  __m128d d1, d2, d3, d4, e[3], sign_mask[3];
};
struct coef80_t {
  float80_t b0, b1, b2, a1, a2, g;
};
// State of a single channel; run80 fills it once for left and once for right.
struct state80_t {
  float80_t d1, d2, d3, d4, e[3];
};

// Calls f on ring frames (start + i) mod size for i = 0 .. count-1.
template <typename F>
inline void for_ring(frame80_t* ring, int32_t start, int32_t size, int32_t count, F f) {
  // The remainder keeps the sign of start, so a negative start needs one size added: start -3 in a
  // ring of 10 gives -3, then frame 7.
  int32_t j = start % size;
  if (j < 0) j += size;
  for (int32_t i = 0; i < count; ++i) {
    f(ring[j]);
    // Wrapping by comparison avoids a division per frame: start 8, size 10, count 4 visits 8, 9,
    // 0, 1. A count above size would process frames twice.
    if (++j == size) j = 0;
  }
}

// A 64-bit kernel of one band with its coefficients, delay values and error terms in registers: built at
// the start of a block (flushing tiny delay values first where the kernel does), called once per frame on
// both channels at once, and `save`d at the end. `step_t::step` (coef64_t, state64_t&, x) -> y is the
// kernel's arithmetic.
template <typename step_t>
struct kernel64_t {
  // The stage is only read at construction and written by save, so two kernels alive on the same
  // stage would overwrite each other's history.
  eq_stage_t& s;
  coef64_t k;
  state64_t st;

  explicit kernel64_t(eq_stage_t& stage) : s(stage) {
    // Must precede the loads below. The chain builds kernels without passing through run_forward
    // or run_inverse, so the flush cannot be left to those.
    if (step_t::flushes) s.flush_tiny();
    k = coef64_t{s.c64x2[0].load(), s.c64x2[1].load(), s.c64x2[2].load(),
                 s.c64x2[3].load(), s.c64x2[4].load(), s.c64x2[5].load()};
    st = state64_t{s.d64[0].load(), s.d64[1].load(), s.d64[2].load(), s.d64[3].load(), {}, {}};
    for (int i = 0; i < 3; ++i) st.e[i] = s.err64[i].e.load(), st.sign_mask[i] = s.err64[i].sign_mask.load();
  }
  __m128d operator()(__m128d x) { return step_t::step(k, st, x); }
  // Without this call the stage would resume the next block from the history of the previous one.
  // The sign masks are not written back because no step changes them.
  void save() {
    s.d64[0].store(st.d1), s.d64[1].store(st.d2), s.d64[2].store(st.d3), s.d64[3].store(st.d4);
    for (int i = 0; i < 3; ++i) s.err64[i].e.store(st.e[i]);
  }
};

// Runs the 64-bit kernel over the ring frames, rounded to doubles.
template <typename step_t>
void run64(eq_stage_t& s, frame80_t* ring, int32_t start, int32_t size, int32_t count) {
  // Returns before a kernel is built, since size is a divisor in for_ring.
  if (count <= 0 || size <= 0) return;
  kernel64_t<step_t> k(s);
  for_ring(ring, start, size, count, [&](frame80_t& f) { store_frame(f, k(load_frame(f))); });
  k.save();
}

// Runs `step` (coef80_t, state80_t&, x) -> y over the frames, channel by channel (they are independent).
template <typename Step>
void run80(eq_stage_t& s, frame80_t* ring, int32_t start, int32_t size, int32_t count, Step step) {
  // The control word belongs to the thread, so the setting made on the designing thread does not
  // carry over to this one.
  set_x87_environment();
  if (count <= 0 || size <= 0) return;
  const coef80_t k{s.c80[0], s.c80[1], s.c80[2], s.c80[3], s.c80[4], s.c80[5]};
  // The whole block runs for left, then again for right; each pass loads and stores only its own
  // channel's delays and errors.
  for (float80_t pair80_t::*ch : {&pair80_t::l, &pair80_t::r}) {
    state80_t st{s.d80[0].*ch,
                 s.d80[1].*ch,
                 s.d80[2].*ch,
                 s.d80[3].*ch,
                 {s.err80[0].*ch, s.err80[1].*ch, s.err80[2].*ch}};
    for_ring(ring, start, size, count, [&](frame80_t& f) { f.*ch = step(k, st, f.*ch); });
    s.d80[0].*ch = st.d1, s.d80[1].*ch = st.d2, s.d80[2].*ch = st.d3, s.d80[3].*ch = st.d4;
    for (int i = 0; i < 3; ++i) s.err80[i].*ch = st.e[i];
  }
}

inline __m128d add(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
inline __m128d sub(__m128d a, __m128d b) { return _mm_sub_pd(a, b); }
inline __m128d mul(__m128d a, __m128d b) { return _mm_mul_pd(a, b); }
// Flips the sign bits selected by the mask, so no rounding takes place.
inline __m128d neg(__m128d a, __m128d sign_mask) { return _mm_xor_pd(a, sign_mask); }

// Delay moves: forward d1, d2 hold inputs and d3, d4 outputs; inverse the other way round.
template <typename S, typename V>
inline void move_forward(S& st, V x, V y) {
  // The older value has to move first; storing x in d1 before copying it to d2 would lose x[n-1].
  st.d2 = st.d1, st.d1 = x, st.d4 = st.d3, st.d3 = y;
}
template <typename S, typename V>
inline void move_inverse(S& st, V x, V y) {
  st.d2 = st.d1, st.d1 = y, st.d4 = st.d3, st.d3 = x;
}

// The 64-bit kernels' arithmetic, one frame of both channels. The plain ones flush first.
struct forward64_t {
  static constexpr bool flushes = true;
  static __m128d step(const coef64_t& k, state64_t& st, __m128d x) {
    // The grouping of the sums is part of the result: floating-point addition is not associative,
    // so regrouping changes the last bits.
    const __m128d y = sub(add(add(mul(st.d2, k.b2), mul(x, k.b0)), mul(st.d1, k.b1)),
                          add(mul(st.d4, k.a2), mul(st.d3, k.a1)));
    move_forward(st, x, y);
    return y;
  }
};
struct inverse64_t {
  static constexpr bool flushes = true;
  static __m128d step(const coef64_t& k, state64_t& st, __m128d x) {
    // Here d3 and d4 are past inputs and d1 and d2 past outputs: y = G (x + A1 x[n-1] + A2 x[n-2]
    // - B1 y[n-1] - B2 y[n-2]).
    const __m128d y = mul(
        add(sub(add(mul(st.d3, k.a1), mul(st.d4, k.a2)), add(mul(st.d1, k.b1), mul(st.d2, k.b2))), x), k.g);
    move_inverse(st, x, y);
    return y;
  }
};
struct forward_comp64_t {
  static constexpr bool flushes = false;
  static __m128d step(const coef64_t& k, state64_t& st, __m128d x) {
    const __m128d f = add(add(mul(x, k.b0), mul(st.d2, k.b2)), mul(st.d1, k.b1));
    // The feedback is negated beforehand so that the compensated sum adds two terms, with its
    // error carried to the next frame in e[0].
    const __m128d n = neg(add(mul(st.d3, k.a1), mul(st.d4, k.a2)), st.sign_mask[0]);
    const __m128d y = compensated_sum<false>(f, n, st.e[0], st.sign_mask[0]);
    move_forward(st, x, y);
    return y;
  }
};
struct inverse_comp64_t {
  static constexpr bool flushes = false;
  static __m128d step(const coef64_t& k, state64_t& st, __m128d x) {
    const __m128d p = add(mul(st.d4, k.a2), mul(st.d3, k.a1));
    const __m128d n = neg(add(mul(st.d2, k.b2), mul(st.d1, k.b1)), st.sign_mask[1]);
    const __m128d s = compensated_sum<false>(p, n, st.e[1], st.sign_mask[1]);
    // On a tie the input is the big term in this form.
    const __m128d y = mul(compensated_sum<true>(s, x, st.e[2], st.sign_mask[2]), k.g);
    move_inverse(st, x, y);
    return y;
  }
};

}  // namespace

void eq_stage_t::run_forward(frame80_t* ring, int32_t start, int32_t size, int32_t count) {
  // Runs even when count is zero, and covers both forms whichever is active.
  flush_tiny();
  if (!is_80) return run64<forward64_t>(*this, ring, start, size, count);
  run80(*this, ring, start, size, count, [](const coef80_t& k, state80_t& st, float80_t x) {
    // Terms are added in a different order from the 64-bit step, so the two forms differ in
    // rounding order as well as in precision.
    const float80_t y = (((x * k.b0 + st.d1 * k.b1) + st.d2 * k.b2) - st.d3 * k.a1) - st.d4 * k.a2;
    move_forward(st, x, y);
    return y;
  });
}

void eq_stage_t::run_inverse(frame80_t* ring, int32_t start, int32_t size, int32_t count) {
  flush_tiny();
  if (!is_80) return run64<inverse64_t>(*this, ring, start, size, count);
  run80(*this, ring, start, size, count, [](const coef80_t& k, state80_t& st, float80_t x) {
    const float80_t y = ((((st.d4 * k.a2 + st.d3 * k.a1) - st.d2 * k.b2) - st.d1 * k.b1) + x) * k.g;
    move_inverse(st, x, y);
    return y;
  });
}

void eq_stage_t::run_forward_comp(frame80_t* ring, int32_t start, int32_t size, int32_t count) {
  // Delay values are left unflushed on this path, in either form.
  if (!is_80) return run64<forward_comp64_t>(*this, ring, start, size, count);
  run80(*this, ring, start, size, count, [](const coef80_t& k, state80_t& st, float80_t x) {
    const float80_t f = (x * k.b0 + st.d1 * k.b1) + st.d2 * k.b2;
    const float80_t n = -(st.d3 * k.a1 + st.d4 * k.a2);
    const float80_t y = compensated_sum<false>(f, n, st.e[0]);
    move_forward(st, x, y);
    return y;
  });
}

void eq_stage_t::run_inverse_comp(frame80_t* ring, int32_t start, int32_t size, int32_t count) {
  if (!is_80) return run64<inverse_comp64_t>(*this, ring, start, size, count);
  run80(*this, ring, start, size, count, [](const coef80_t& k, state80_t& st, float80_t x) {
    const float80_t p = st.d4 * k.a2 + st.d3 * k.a1;
    const float80_t n = -(st.d2 * k.b2 + st.d1 * k.b1);
    const float80_t s = compensated_sum<false>(p, n, st.e[1]);
    // Passes false for this sum, where the 64-bit step passes true.
    const float80_t y = compensated_sum<false>(s, x, st.e[2]) * k.g;
    move_inverse(st, x, y);
    return y;
  });
}

void run_eq_band(eq_stage_t& stage, uint32_t type, uint32_t comp, frame80_t* ring, int32_t start,
                 int32_t size, int32_t count) {
  if (type < eq_low_shelf || type > eq_high_pass) return;
  // Type 3 still runs inverse and type 4 is the first to run forward, matching the slots each
  // design stores.
  const bool forward = type > eq_peaking;
  if (forward)
    comp ? stage.run_forward_comp(ring, start, size, count) : stage.run_forward(ring, start, size, count);
  else
    comp ? stage.run_inverse_comp(ring, start, size, count) : stage.run_inverse(ring, start, size, count);
}

void eq_chain64_t::add_band(eq_stage_t& s, uint32_t type, uint32_t comp) {
  // Once eight kernels are held, further bands are not added.
  if (type == eq_none || count >= max_kernels) return;
  // The signed comparison sends types with the top bit set to the inverse form: 0xFFFFFFFF reads
  // as -1. run_eq_band runs nothing for such a type.
  const bool forward = static_cast<int32_t>(type) > static_cast<int32_t>(eq_peaking);
  kernel[count] = forward ? (comp ? forward_comp : forward_plain) : (comp ? inverse_comp : inverse_plain);
  // Only the address is kept, so the stage must stay alive and in place until run has finished.
  stage[count++] = &s;
}

void eq_chain64_t::run(d2_t* frames, int32_t n) {
  // Stops before kernels are built, because building a plain one already flushes its stage.
  if (n <= 0) return;
  // Looks ahead to i + 3; run_chain calls it only after checking that i + 4 does not exceed count.
  auto same_kind = [this](int32_t i) {
    return kernel[i + 1] == kernel[i] && kernel[i + 2] == kernel[i] && kernel[i + 3] == kernel[i];
  };
  // The kernel lives in registers or on the stack while f processes the block, and is saved after
  // f returns. For a pair the calls nest, so the second kernel is saved before the first; this
  // works because each has its own stage.
  auto with_kernel = [this](int32_t i, auto f) {
    auto with = [&](auto k) {
      f(k);
      k.save();
    };
    eq_stage_t& s = *stage[i];
    switch (kernel[i]) {
      case forward_plain: with(kernel64_t<forward64_t>(s)); break;
      case inverse_plain: with(kernel64_t<inverse64_t>(s)); break;
      case forward_comp: with(kernel64_t<forward_comp64_t>(s)); break;
      case inverse_comp: with(kernel64_t<inverse_comp64_t>(s)); break;
    }
  };
  auto with_kernels4 = [this](int32_t i, auto f) {
    auto with = [&](auto k0) {
      using kernel_t = decltype(k0);
      // All four load their state before the first frame runs, so one stage must not appear twice
      // in the group. k0 is copied rather than rebuilt from its stage.
      kernel_t k[4] = {k0, kernel_t(*stage[i + 1]), kernel_t(*stage[i + 2]), kernel_t(*stage[i + 3])};
      f(k);
      for (kernel_t& one : k) one.save();
    };
    switch (kernel[i]) {
      case forward_plain: with(kernel64_t<forward64_t>(*stage[i])); break;
      case inverse_plain: with(kernel64_t<inverse64_t>(*stage[i])); break;
      case forward_comp: with(kernel64_t<forward_comp64_t>(*stage[i])); break;
      case inverse_comp: with(kernel64_t<inverse_comp64_t>(*stage[i])); break;
    }
  };
  // With seven bands whose first four are of one kind, this runs a group of four, then a pair,
  // then a single kernel.
  run_chain(count, frames, n, same_kind, with_kernel, with_kernels4);
}

}  // namespace g_t
