// The inputs of a hostile-input run: seeds, and the mutated inputs made from them, each one a pure
// function of the run's seed number and the input's index, so that any input can be made again alone.
// Any thread; a maker is read-only once built.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace g_t::fuzz {

using bytes_t = std::vector<uint8_t>;

// A well-formed input: a fixture of the tests or bytes the programs write.
struct seed_t {
  std::string name;
  bytes_t bytes;
};

// splitmix64: small, fast, and the same on every build.
class rng_t {
 public:
  explicit rng_t(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number below `n` (0 when n is 0).
  size_t below(size_t n) { return n ? static_cast<size_t>(next() % n) : 0; }

 private:
  uint64_t state_;
};

struct input_t {
  bytes_t bytes;
  std::string how;  // what was done to which seed, for the failure report
};

// Values a length or count field is set to: 0, -1, 0x7FFFFFFF, and one past the bytes that follow.
constexpr int count_value_kinds = 4;
// Values a byte is set to.
constexpr uint8_t byte_values[] = {0x00, 0xFF, 0x7F, 0x80};

class input_maker_t {
 public:
  // Seeds at most this long are also cut at every length.
  static constexpr size_t small_seed = 512;

  input_maker_t(std::vector<seed_t> seeds, uint64_t run_seed);

  // Input `index` of the run. Every fourth input walks the systematic list (every cut of each small
  // seed, each count-like field of each seed set to each count value) until it is used up; the others
  // are random: one to four bit flips, byte sets, count sets and cuts, on a seed or a splice of two.
  input_t make(uint64_t index) const;

  size_t systematic_size() const { return systematic_.size(); }
  const std::vector<seed_t>& seeds() const { return seeds_; }

 private:
  struct step_t {
    uint32_t seed;
    uint32_t at;    // cut length, or offset of the count field
    int32_t value;  // -1 for a cut, else the count value kind
  };
  input_t systematic(const step_t& s) const;
  input_t random(uint64_t index) const;

  std::vector<seed_t> seeds_;
  uint64_t run_seed_;
  std::vector<step_t> systematic_;
};

// Offsets of the 32-bit little-endian values in `bytes` that look like a length or count: between 1
// and 65536, and no more than the bytes that follow them.
std::vector<size_t> count_like_offsets(const bytes_t& bytes);

// Sets the 32-bit field at `at` (which must fit) to count value `kind`.
void set_count(bytes_t& bytes, size_t at, int kind);

}  // namespace g_t::fuzz
