// Correction-band kernels over a stereo ring, forward and inverse form, plain and compensated, in 64-bit
// two-lane and 80-bit form; run on the output pair's band thread.
#include <emmintrin.h>

#include "dsp/eq_stage.h"

namespace g_t {

namespace {

// Coefficients of one band with a channel in each lane. b0 is used only by the forward steps and g
// only by the inverse ones.
struct coef64_t {
  __m128d b0, b1, b2, a1, a2, g;
};
// Working copy of a stage's delays and error terms for one run. e[0] belongs to the forward
// compensated step, e[1] and e[2] to the two sums of the inverse one. The steps only read
// sign_mask.
struct state64_t {
  __m128d d1, d2, d3, d4, e[3], sign_mask[3];
};
struct coef80_t {
  float80_t b0, b1, b2, a1, a2, g;
};
// One channel's state. It needs no sign masks because the 80-bit steps negate directly.
struct state80_t {
  float80_t d1, d2, d3, d4, e[3];
};

// Calls f on ring frames (start + i) mod size for i = 0 .. count-1.
template <typename F>
inline void for_ring(frame80_t* ring, int32_t start, int32_t size, int32_t count, F f) {
  // The remainder keeps the sign of start, so a negative start needs the correction: start -3 with
  // size 8 gives -3, then frame 5. Size must be positive, which both callers check first.
  int32_t j = start % size;
  if (j < 0) j += size;
  for (int32_t i = 0; i < count; ++i) {
    f(ring[j]);
    if (++j == size) j = 0;
  }
}

// Runs `step` (coef64_t, state64_t&, x) -> y over the frames, both channels at once.
template <typename Step>
void run64(eq_stage_t& s, frame80_t* ring, int32_t start, int32_t size, int32_t count, Step step) {
  if (count <= 0 || size <= 0) return;
  const coef64_t k{s.c64x2[0].load(), s.c64x2[1].load(), s.c64x2[2].load(),
                   s.c64x2[3].load(), s.c64x2[4].load(), s.c64x2[5].load()};
  // The steps work on this local copy, so nothing reaches the stage until the write-back after the
  // loop.
  state64_t st{s.d64[0].load(), s.d64[1].load(), s.d64[2].load(), s.d64[3].load(), {}, {}};
  for (int i = 0; i < 3; ++i) st.e[i] = s.err64[i].e.load(), st.sign_mask[i] = s.err64[i].sign_mask.load();
  for_ring(ring, start, size, count, [&](frame80_t& f) { store_frame(f, step(k, st, load_frame(f))); });
  // Storing the delays back lets the next call continue the filter where this block ended. The
  // plain steps never touch e, so for them the store below returns the values that were loaded.
  s.d64[0].store(st.d1), s.d64[1].store(st.d2), s.d64[2].store(st.d3), s.d64[3].store(st.d4);
  for (int i = 0; i < 3; ++i) s.err64[i].e.store(st.e[i]);
}

// Runs `step` (coef80_t, state80_t&, x) -> y over the frames, channel by channel (they are independent).
template <typename Step>
void run80(eq_stage_t& s, frame80_t* ring, int32_t start, int32_t size, int32_t count, Step step) {
  set_x87_environment();
  if (count <= 0 || size <= 0) return;
  const coef80_t k{s.c80[0], s.c80[1], s.c80[2], s.c80[3], s.c80[4], s.c80[5]};
  // The ring is walked once per channel. The first pass writes only l, so the second still finds
  // its r inputs unprocessed.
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
// Flips the bits set in sign_mask, so it negates a lane only if the mask holds just that lane's
// sign bit.
inline __m128d neg(__m128d a, __m128d sign_mask) { return _mm_xor_pd(a, sign_mask); }

// Delay moves: forward d1, d2 hold inputs and d3, d4 outputs; inverse the other way round.
template <typename S, typename V>
inline void move_forward(S& st, V x, V y) {
  // The older slot must be filled first. With d1 = 5, d2 = 4 and x = 6 this gives d2 = 5, d1 = 6;
  // the other order would put 6 in both.
  st.d2 = st.d1, st.d1 = x, st.d4 = st.d3, st.d3 = y;
}
template <typename S, typename V>
inline void move_inverse(S& st, V x, V y) {
  // Storing the output in d1 keeps the b coefficients on d1 and d2 and the a coefficients on d3
  // and d4, as in the forward form.
  st.d2 = st.d1, st.d1 = y, st.d4 = st.d3, st.d3 = x;
}

}  // namespace

// Direct form: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2. The two precisions add the terms in
// different orders; since rounding depends on the order, regrouping either sum can change the last
// bits of the output.
void eq_stage_t::run_forward(frame80_t* ring, int32_t start, int32_t size, int32_t count) {
  flush_tiny();
  if (!is_80) {
    run64(*this, ring, start, size, count, [](const coef64_t& k, state64_t& st, __m128d x) {
      const __m128d y = sub(add(add(mul(st.d2, k.b2), mul(x, k.b0)), mul(st.d1, k.b1)),
                            add(mul(st.d4, k.a2), mul(st.d3, k.a1)));
      move_forward(st, x, y);
      return y;
    });
    return;
  }
  run80(*this, ring, start, size, count, [](const coef80_t& k, state80_t& st, float80_t x) {
    const float80_t y = (((x * k.b0 + st.d1 * k.b1) + st.d2 * k.b2) - st.d3 * k.a1) - st.d4 * k.a2;
    move_forward(st, x, y);
    return y;
  });
}

// Solves the forward equation for its input: the a terms are added, the b terms subtracted, and g
// scales the sum. It undoes the forward form when g is 1 / b0: from zero state with b0 = 0.5 and g
// = 2, forward turns 1 into 0.5 and this turns 0.5 back into 1.
void eq_stage_t::run_inverse(frame80_t* ring, int32_t start, int32_t size, int32_t count) {
  flush_tiny();
  if (!is_80) {
    run64(*this, ring, start, size, count, [](const coef64_t& k, state64_t& st, __m128d x) {
      const __m128d y = mul(
          add(sub(add(mul(st.d3, k.a1), mul(st.d4, k.a2)), add(mul(st.d1, k.b1), mul(st.d2, k.b2))), x), k.g);
      move_inverse(st, x, y);
      return y;
    });
    return;
  }
  run80(*this, ring, start, size, count, [](const coef80_t& k, state80_t& st, float80_t x) {
    const float80_t y = ((((st.d4 * k.a2 + st.d3 * k.a1) - st.d2 * k.b2) - st.d1 * k.b1) + x) * k.g;
    move_inverse(st, x, y);
    return y;
  });
}

// Same equation as run_forward, but split into an input part f and a negated feedback part n,
// which compensated_sum joins using e[0]. That term is saved with the delays, so it carries over
// between blocks.
void eq_stage_t::run_forward_comp(frame80_t* ring, int32_t start, int32_t size, int32_t count) {
  if (!is_80) {
    run64(*this, ring, start, size, count, [](const coef64_t& k, state64_t& st, __m128d x) {
      const __m128d f = add(add(mul(x, k.b0), mul(st.d2, k.b2)), mul(st.d1, k.b1));
      const __m128d n = neg(add(mul(st.d3, k.a1), mul(st.d4, k.a2)), st.sign_mask[0]);
      const __m128d y = compensated_sum<false>(f, n, st.e[0], st.sign_mask[0]);
      move_forward(st, x, y);
      return y;
    });
    return;
  }
  run80(*this, ring, start, size, count, [](const coef80_t& k, state80_t& st, float80_t x) {
    const float80_t f = (x * k.b0 + st.d1 * k.b1) + st.d2 * k.b2;
    const float80_t n = -(st.d3 * k.a1 + st.d4 * k.a2);
    const float80_t y = compensated_sum<false>(f, n, st.e[0]);
    move_forward(st, x, y);
    return y;
  });
}

// Needs two compensated sums, each with its own error term: first the a part with the negated b
// part, then that result with the input. The factor g is applied after both, so e[1] and e[2] are
// on the scale before g.
void eq_stage_t::run_inverse_comp(frame80_t* ring, int32_t start, int32_t size, int32_t count) {
  if (!is_80) {
    run64(*this, ring, start, size, count, [](const coef64_t& k, state64_t& st, __m128d x) {
      const __m128d p = add(mul(st.d4, k.a2), mul(st.d3, k.a1));
      const __m128d n = neg(add(mul(st.d2, k.b2), mul(st.d1, k.b1)), st.sign_mask[1]);
      const __m128d s = compensated_sum<false>(p, n, st.e[1], st.sign_mask[1]);
      // On a tie the input is the big term in this form.
      const __m128d y = mul(compensated_sum<true>(s, x, st.e[2], st.sign_mask[2]), k.g);
      move_inverse(st, x, y);
      return y;
    });
    return;
  }
  run80(*this, ring, start, size, count, [](const coef80_t& k, state80_t& st, float80_t x) {
    const float80_t p = st.d4 * k.a2 + st.d3 * k.a1;
    const float80_t n = -(st.d2 * k.b2 + st.d1 * k.b1);
    const float80_t s = compensated_sum<false>(p, n, st.e[1]);
    const float80_t y = compensated_sum<false>(s, x, st.e[2]) * k.g;
    move_inverse(st, x, y);
    return y;
  });
}

// Picks one of four kernels. Types from eq_low_shelf to eq_peaking run inverse, later ones up to
// eq_high_pass run forward, and any other type leaves the ring and state untouched. The tests
// compare enumerator values, so reordering the types changes which form a band gets. Any nonzero
// comp selects the compensated kernel.
void run_eq_band(eq_stage_t& stage, uint32_t type, uint32_t comp, frame80_t* ring, int32_t start,
                 int32_t size, int32_t count) {
  if (type < eq_low_shelf || type > eq_high_pass) return;
  const bool forward = type > eq_peaking;
  if (forward)
    comp ? stage.run_forward_comp(ring, start, size, count) : stage.run_forward(ring, start, size, count);
  else
    comp ? stage.run_inverse_comp(ring, start, size, count) : stage.run_inverse(ring, start, size, count);
}

}  // namespace g_t
