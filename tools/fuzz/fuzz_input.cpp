// Seeds and mutations of the hostile-input runs. Any thread.
#include "tools/fuzz/fuzz_input.h"

#include <algorithm>
#include <cstring>

namespace g_t::fuzz {

namespace {

// Derives hostile inputs from seeds. The constructor of input_maker_t lists systematic steps,
// first cuts of the small seeds and then overwritten count-like fields, and make alternates
// between that list and random mutations. An input depends only on the seeds, the run seed and its
// index, so it can be made again alone and in any order. Along with the bytes, a text is built up
// that names the seed and each change.
uint32_t u32_at(const bytes_t& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Mixes the run's seed number and the input's index into the input's own generator.
rng_t input_rng(uint64_t run_seed, uint64_t index) {
  rng_t mix(run_seed * 0x100000001B3ull ^ index);
  mix.next();
  return rng_t(mix.next() ^ index);
}

const char* const count_names[count_value_kinds] = {"0", "-1", "0x7FFFFFFF", "just past the data"};

std::string describe_count(size_t at, int kind) {
  return "count@" + std::to_string(at) + "=" + count_names[kind];
}

// One random change to `b`; appends what it did to `how`.
void mutate_once(bytes_t& b, rng_t& rng, std::string& how) {
  // An empty buffer leaves only case 0, because the other cases need a byte to index or append
  // one; otherwise cuts get one chance in eight, flips and byte values two each, and counts three.
  switch (rng.below(b.empty() ? 1 : 8)) {
    case 0: {  // a cut (the empty input is cut too: it stays empty)
      size_t at = rng.below(b.size() + 1);
      b.resize(at);
      how += " cut@" + std::to_string(at);
      break;
    }
    case 1: case 2: {
      size_t at = rng.below(b.size());
      int bit = static_cast<int>(rng.below(8));
      b[at] ^= static_cast<uint8_t>(1u << bit);
      how += " flip@" + std::to_string(at) + "." + std::to_string(bit);
      break;
    }
    case 3: case 4: {
      size_t at = rng.below(b.size());
      uint8_t v = byte_values[rng.below(sizeof byte_values)];
      b[at] = v;
      how += " byte@" + std::to_string(at) + "=" + std::to_string(v);
      break;
    }
    default: {
      if (b.size() < 4) {
        b.push_back(0xFF);
        how += " grow";
        break;
      }
      std::vector<size_t> counts = count_like_offsets(b);
      // One time in four, or when nothing looks like a count, any offset with room for four bytes
      // will do: 10 bytes allow offsets 0 to 6.
      size_t at = counts.empty() || rng.below(4) == 0 ? rng.below(b.size() - 3) : counts[rng.below(counts.size())];
      int kind = static_cast<int>(rng.below(count_value_kinds));
      set_count(b, at, kind);
      how += " " + describe_count(at, kind);
      break;
    }
  }
}

}  // namespace

std::vector<size_t> count_like_offsets(const bytes_t& bytes) {
  std::vector<size_t> out;
  for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
    uint32_t v = u32_at(bytes, at);
    // A word looks like a count if that many bytes could follow it: in 12 bytes, the word at
    // offset 0 qualifies with 1 to 8 but not with 9. The loop's bound keeps the subtraction from
    // wrapping.
    if (v >= 1 && v <= 65536 && v <= bytes.size() - at - 4) out.push_back(at);
  }
  return out;
}

void set_count(bytes_t& bytes, size_t at, int kind) {
  // Needs at + 4 to be within the buffer, or this wraps. With 12 bytes and at 4, four bytes
  // follow, so the last kind writes 5.
  uint32_t after = static_cast<uint32_t>(bytes.size() - at - 4);
  const uint32_t values[count_value_kinds] = {0, 0xFFFFFFFFu, 0x7FFFFFFFu, after + 1};
  std::memcpy(bytes.data() + at, &values[kind], 4);
}

input_maker_t::input_maker_t(std::vector<seed_t> seeds, uint64_t run_seed)
    : seeds_(std::move(seeds)), run_seed_(run_seed) {
  // Seed by seed, so that a short run reaches every seed's cuts before the later ones' fields.
  for (uint32_t s = 0; s < seeds_.size(); ++s) {
    const bytes_t& b = seeds_[s].bytes;
    // Cuts cost one step per byte, so larger seeds get none here but still have their count fields
    // changed below. The value -1 marks a step as a cut, and the full length is left out because
    // it would change nothing.
    if (b.size() <= small_seed)
      for (uint32_t n = 0; n < b.size(); ++n) systematic_.push_back({s, n, -1});
  }
  for (uint32_t s = 0; s < seeds_.size(); ++s)
    for (size_t at : count_like_offsets(seeds_[s].bytes))
      for (int kind = 0; kind < count_value_kinds; ++kind)
        systematic_.push_back({s, static_cast<uint32_t>(at), kind});
}

input_t input_maker_t::make(uint64_t index) const {
  // Indexes 0, 4, 8 take steps 0, 1, 2 and those between are random; once the steps run out, every
  // index is random.
  if (index % 4 == 0 && index / 4 < systematic_.size()) return systematic(systematic_[index / 4]);
  return random(index);
}

input_t input_maker_t::systematic(const step_t& s) const {
  const seed_t& seed = seeds_[s.seed];
  input_t in{seed.bytes, seed.name};
  if (s.value < 0) {
    in.bytes.resize(s.at);
    in.how += " cut@" + std::to_string(s.at);
  } else {
    set_count(in.bytes, s.at, s.value);
    in.how += " " + describe_count(s.at, s.value);
  }
  return in;
}

input_t input_maker_t::random(uint64_t index) const {
  rng_t rng = input_rng(run_seed_, index);
  input_t in;
  const seed_t& a = seeds_[rng.below(seeds_.size())];
  in.bytes = a.bytes;
  in.how = a.name;
  if (seeds_.size() > 1 && rng.below(8) == 0) {
    const seed_t& b = seeds_[rng.below(seeds_.size())];
    // Joins the head of one seed to the tail of another, possibly the same one: 4 bytes kept of
    // the first and a 6-byte second taken from offset 2 make 8 bytes.
    size_t cut_a = rng.below(a.bytes.size() + 1), from_b = rng.below(b.bytes.size() + 1);
    in.bytes.resize(cut_a);
    in.bytes.insert(in.bytes.end(), b.bytes.begin() + static_cast<ptrdiff_t>(from_b), b.bytes.end());
    in.how += "[0," + std::to_string(cut_a) + ")+" + b.name + "[" + std::to_string(from_b) + ",)";
  }
  for (size_t n = 1 + rng.below(4); n; --n) mutate_once(in.bytes, rng, in.how);
  return in;
}

}  // namespace g_t::fuzz
