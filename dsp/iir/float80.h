// The x87 extended value of the DSP's 80-bit path and the control word it computes under; any thread.
#pragma once
#include <cstdint>
#include <cstring>

namespace g_t {

// One x87 extended value (sign, 15-bit exponent, 64-bit significand). Every operation rounds once to
// the 64-bit significand, provided the thread runs with `x87_control_word` loaded.
struct float80_t {
  long double v = 0.0L;

  float80_t() = default;
  constexpr float80_t(int32_t i) : v(i) {}
  constexpr float80_t(int64_t i) : v(static_cast<long double>(i)) {}
  constexpr float80_t(double d) : v(d) {}
  static constexpr float80_t raw(long double x) {
    float80_t r;
    r.v = x;
    return r;
  }

  // value / 10^digits, the quotient rounded once; a digit count <= 0 gives the integer itself.
  // Loads the control word.
  static float80_t from_fixed(int64_t value, int32_t digits);

  explicit operator double() const { return static_cast<double>(v); }

  // The 15-bit biased exponent field; zero for zeros and subnormals.
  uint32_t exponent_field() const {
    uint16_t se;
    std::memcpy(&se, reinterpret_cast<const unsigned char*>(&v) + 8, 2);
    return se & 0x7FFFu;
  }
  bool sign_bit() const {
    uint16_t se;
    std::memcpy(&se, reinterpret_cast<const unsigned char*>(&v) + 8, 2);
    return (se & 0x8000u) != 0;
  }
  uint64_t significand() const {
    uint64_t m;
    std::memcpy(&m, &v, 8);
    return m;
  }
};

// x87 control word of every 80-bit computation: 64-bit significand, round to nearest, all exceptions masked.
constexpr uint16_t x87_control_word = 0x33F;

// Loads `x87_control_word` on the calling thread and leaves it in force. New threads start with a 53-bit
// significand, so each thread that computes in 80 bits calls this before it does.
inline void set_x87_environment() {
  const uint16_t cw = x87_control_word;
  asm volatile("fldcw %0" : : "m"(cw) : "memory");
}

// The calling thread's x87 control word.
inline uint16_t x87_control_word_now() {
  uint16_t cw;
  asm volatile("fnstcw %0" : "=m"(cw) : : "memory");
  return cw;
}

inline float80_t operator+(float80_t a, float80_t b) { return float80_t::raw(a.v + b.v); }
inline float80_t operator-(float80_t a, float80_t b) { return float80_t::raw(a.v - b.v); }
inline float80_t operator*(float80_t a, float80_t b) { return float80_t::raw(a.v * b.v); }
inline float80_t operator/(float80_t a, float80_t b) { return float80_t::raw(a.v / b.v); }
// Flips the sign bit only (fchs): exact for every value, zeros and NaNs included.
inline float80_t operator-(float80_t a) { return float80_t::raw(-a.v); }
inline float80_t& operator*=(float80_t& a, float80_t b) {
  a.v *= b.v;
  return a;
}
inline bool operator==(float80_t a, float80_t b) { return a.v == b.v; }
inline bool operator!=(float80_t a, float80_t b) { return a.v != b.v; }
inline bool operator<(float80_t a, float80_t b) { return a.v < b.v; }
inline bool operator<=(float80_t a, float80_t b) { return a.v <= b.v; }
inline bool operator>(float80_t a, float80_t b) { return a.v > b.v; }
inline bool operator>=(float80_t a, float80_t b) { return a.v >= b.v; }

// The x87 instructions themselves, so that results do not depend on the C library's long double maths.
inline float80_t abs80(float80_t x) {
  long double r;
  asm("fabs" : "=t"(r) : "0"(x.v));
  return float80_t::raw(r);
}
inline float80_t sqrt80(float80_t x) {
  long double r;
  asm("fsqrt" : "=t"(r) : "0"(x.v));
  return float80_t::raw(r);
}
inline float80_t sin80(float80_t x) {
  long double r;
  asm("fsin" : "=t"(r) : "0"(x.v));
  return float80_t::raw(r);
}
inline float80_t cos80(float80_t x) {
  long double r;
  asm("fcos" : "=t"(r) : "0"(x.v));
  return float80_t::raw(r);
}
inline float80_t pi80() {
  long double r;
  asm("fldpi" : "=t"(r));
  return float80_t::raw(r);
}
inline float80_t ln2_80() {
  long double r;
  asm("fldln2" : "=t"(r));
  return float80_t::raw(r);
}
inline float80_t log2e80() {
  long double r;
  asm("fldl2e" : "=t"(r));
  return float80_t::raw(r);
}

// Tangent (x87 partial tangent), e^x, x^y and the hyperbolic sine, for filter designs only.
float80_t tan80(float80_t x);
float80_t exp80(float80_t x);
// Throws the text "Invalid value." (a const char*) for a negative base (sign bit set) with an exponent
// that is not an integer representable in 32 bits.
float80_t pow80(float80_t x, float80_t y);
float80_t sinh80(float80_t x);

}  // namespace g_t
