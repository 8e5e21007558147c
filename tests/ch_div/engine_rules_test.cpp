// The audio engine's small rules, without devices: device-name prefixes, the DirectSound device choice,
// the capture and shared-output format rewrites, the device format property, the exclusive-mode format
// ladder and the buffer sizes.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmreg.h>

#include <cstring>
#include <string>
#include <vector>

#include "ch_div/engine/ch_div.h"
#include "ch_div/engine/device_names.h"
#include "ch_div/engine/engine_formats.h"

namespace {

using g_t::wave_format_t;

// The two subformats differ only in the first field, which holds the matching plain format tag: 1
// for integer PCM, 3 for IEEE float. Comparing SubFormat therefore tells integers from floats when
// wFormatTag just says extensible.
constexpr GUID subformat_pcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr GUID subformat_float = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// Builds a consistent 40-byte format: the 18-byte header plus the 22 bytes that cbSize announces.
// Block size and byte rate are derived, so a row cannot contradict itself: 8 channels of 24 bits
// give 8 * 24 / 8 = 24 bytes a frame and 1152000 bytes a second at 48 kHz.
WAVEFORMATEXTENSIBLE extensible(WORD channels, DWORD rate, WORD bits, WORD valid, DWORD mask, const GUID& sub) {
  WAVEFORMATEXTENSIBLE x = {};
  x.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
  x.Format.nChannels = channels;
  x.Format.nSamplesPerSec = rate;
  x.Format.wBitsPerSample = bits;
  x.Format.nBlockAlign = WORD(channels * bits / 8);
  x.Format.nAvgBytesPerSec = x.Format.nBlockAlign * rate;
  x.Format.cbSize = 22;
  x.Samples.wValidBitsPerSample = valid;
  x.dwChannelMask = mask;
  x.SubFormat = sub;
  return x;
}
// A format without extension, still held in the larger struct so that one table can mix both
// kinds. cbSize is 0, so the fields after the 18-byte header do not belong to the format and stay
// zero.
WAVEFORMATEXTENSIBLE plain(WORD tag, WORD channels, DWORD rate, WORD bits) {
  WAVEFORMATEXTENSIBLE x = extensible(channels, rate, bits, 0, 0, GUID_NULL);
  x.Format.wFormatTag = tag;
  x.Format.cbSize = 0;
  return x;
}
wave_format_t bytes_of(const WAVEFORMATEXTENSIBLE& x) { return g_t::copy_format(&x.Format); }
// Valid only for a buffer holding a whole extensible format; a plain one is too short for the
// fields after the header. The reference points into f and lasts no longer than its bytes.
const WAVEFORMATEXTENSIBLE& ext(const wave_format_t& f) { return *reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(f.data()); }

// The blank after the colon is part of the prefix, so "Line in:Mic" is unknown while "loopback: "
// is a loopback with an empty endpoint name. A name that matches no prefix yields an empty
// endpoint, not the original text.
TEST(device_names, prefixes_choose_the_kind_without_regard_to_case_and_keep_the_name_after_them) {
  struct input_case_t {
    const wchar_t* name;
    g_t::input_kind_t kind;
    const wchar_t* endpoint;
  } inputs[] = {
      {L"Line in: Mic", g_t::input_kind_t::line_in, L"Mic"},
      {L"LINE IN: Mic", g_t::input_kind_t::line_in, L"Mic"},
      {L"Loopback: Speakers", g_t::input_kind_t::loopback, L"Speakers"},
      {L"loopback: ", g_t::input_kind_t::loopback, L""},
      {L"Line in:Mic", g_t::input_kind_t::unknown, L""},
      {L"Mic", g_t::input_kind_t::unknown, L""},
      {L"", g_t::input_kind_t::unknown, L""},
  };
  for (auto& k : inputs) {
    g_t::input_choice_t c = g_t::parse_input_name(k.name);
    EXPECT_EQ(c.kind, k.kind) << k.name;
    EXPECT_EQ(c.endpoint, k.endpoint) << k.name;
  }
  // A null name has to give the same answer as an unmatched one.
  EXPECT_EQ(g_t::parse_input_name(nullptr).kind, g_t::input_kind_t::unknown);

  struct output_case_t {
    const wchar_t* name;
    g_t::output_kind_t kind;
    const wchar_t* device;
  } outputs[] = {
      {L"Wasapi: Speakers", g_t::output_kind_t::wasapi_shared, L"Speakers"},
      {L"WASAPI: Speakers", g_t::output_kind_t::wasapi_shared, L"Speakers"},
      {L"Wasapi-E: Speakers", g_t::output_kind_t::wasapi_exclusive, L"Speakers"},
      {L"wasapi-e: Speakers", g_t::output_kind_t::wasapi_exclusive, L"Speakers"},
      {L"DirectSound: Speakers", g_t::output_kind_t::dsound, L"Speakers"},
      {L"Default DirectSound Device", g_t::output_kind_t::other, L""},
      {L"", g_t::output_kind_t::other, L""},
  };
  for (auto& k : outputs) {
    g_t::output_choice_t c = g_t::parse_output_name(k.name);
    EXPECT_EQ(c.kind, k.kind) << k.name;
    EXPECT_EQ(c.device, k.device) << k.name;
  }
}

// A null result stands for the default device. The first entry matches "Primary Sound Driver" but
// carries no GUID, so choosing it ends in the same null as finding no match.
TEST(device_names, a_directsound_name_chooses_the_first_device_of_exactly_that_description_else_the_default) {
  const GUID a = {1, 2, 3, {4}}, b = {5, 6, 7, {8}};
  // The expected values below are addresses inside this vector, so it must not be changed or
  // reallocated once the cases are built.
  const std::vector<g_t::dsound_device_t> devices = {
      {std::nullopt, L"Primary Sound Driver"}, {a, L"Speakers"}, {b, L"Speakers"}, {b, L"Headphones"}};
  struct case_t {
    const wchar_t* output;
    const GUID* chosen;
  } cases[] = {
      {L"DirectSound: Speakers", &devices[1].guid.value()},
      {L"DirectSound: Headphones", &devices[3].guid.value()},
      {L"DirectSound: speakers", nullptr},  // descriptions compare exactly
      {L"DirectSound: Primary Sound Driver", nullptr},
      {L"DirectSound: Nothing", nullptr},
      {L"Speakers", nullptr},
      {L"", nullptr},
  };
  // Compares addresses, not GUID values: the second "Speakers" and "Headphones" share GUID b, and
  // a pointer to an equal copy would fail.
  for (auto& k : cases) EXPECT_EQ(g_t::choose_dsound_device(devices, k.output), k.chosen) << k.output;
}

// A plain header stays plain and takes the PCM tag; an extensible one keeps its tag and changes
// its subformat instead. For 16-bit stereo at 44100 Hz the frame grows from 4 to 8 bytes and the
// byte rate from 176400 to 352800.
TEST(engine_formats, a_capture_format_becomes_32_bit_integer_pcm_and_extensible_pcm_is_refused) {
  struct case_t {
    const char* label;
    WAVEFORMATEXTENSIBLE in;
    bool accepted;
    WORD tag;
  } cases[] = {
      {"pcm 16", plain(WAVE_FORMAT_PCM, 2, 44100, 16), true, WAVE_FORMAT_PCM},
      {"float", plain(WAVE_FORMAT_IEEE_FLOAT, 1, 48000, 32), true, WAVE_FORMAT_PCM},
      {"extensible float", extensible(8, 48000, 32, 32, 0x63f, subformat_float), true, WAVE_FORMAT_EXTENSIBLE},
      {"extensible pcm", extensible(2, 48000, 24, 24, 3, subformat_pcm), false, 0},
      {"adpcm", plain(2, 2, 44100, 4), false, 0},
  };
  for (auto& k : cases) {
    // The rewrite works in place, so it gets a copy and k.in stays as the reference for the checks
    // below.
    WAVEFORMATEXTENSIBLE f = k.in;
    ASSERT_EQ(g_t::rewrite_capture_format(&f.Format), k.accepted) << k.label;
    if (!k.accepted) {
      // A refusal must leave every byte as it was, not a half-rewritten header.
      EXPECT_EQ(std::memcmp(&f, &k.in, sizeof f), 0) << k.label;
      continue;
    }
    EXPECT_EQ(f.Format.wFormatTag, k.tag) << k.label;
    EXPECT_EQ(f.Format.nChannels, k.in.Format.nChannels) << k.label;
    EXPECT_EQ(f.Format.nSamplesPerSec, k.in.Format.nSamplesPerSec) << k.label;
    EXPECT_EQ(f.Format.wBitsPerSample, 32) << k.label;
    EXPECT_EQ(f.Format.nBlockAlign, k.in.Format.nChannels * 4) << k.label;
    EXPECT_EQ(f.Format.nAvgBytesPerSec, k.in.Format.nChannels * 4u * k.in.Format.nSamplesPerSec) << k.label;
    // A plain header has no subformat, valid bits or channel mask to look at.
    if (k.tag == WAVE_FORMAT_EXTENSIBLE) {
      EXPECT_EQ(f.SubFormat, subformat_pcm) << k.label;
      EXPECT_EQ(f.Samples.wValidBitsPerSample, 32) << k.label;
      EXPECT_EQ(f.dwChannelMask, 0x63fu) << k.label;
    }
  }
}

// Plain float stereo has no channel mask of its own, so the opened format gets 3, front left and
// front right. Integer formats pass through unchanged, including a plain one, which gains no
// extension.
TEST(engine_formats, a_float_device_format_is_opened_as_extensible_32_bit_integer_pcm_of_the_same_layout) {
  struct case_t {
    const char* label;
    WAVEFORMATEXTENSIBLE device;
    WAVEFORMATEXTENSIBLE opened;
  } cases[] = {
      {"extensible float 7.1", extensible(8, 48000, 32, 32, 0x63f, subformat_float),
       extensible(8, 48000, 32, 32, 0x63f, subformat_pcm)},
      {"plain float stereo", plain(WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32), extensible(2, 44100, 32, 32, 3, subformat_pcm)},
      {"integer kept", extensible(6, 96000, 24, 24, 0x3f, subformat_pcm), extensible(6, 96000, 24, 24, 0x3f, subformat_pcm)},
      {"plain pcm kept", plain(WAVE_FORMAT_PCM, 2, 44100, 16), plain(WAVE_FORMAT_PCM, 2, 44100, 16)},
  };
  for (auto& k : cases) {
    wave_format_t out = g_t::shared_output_format(&k.device.Format);
    EXPECT_EQ(out, bytes_of(k.opened)) << k.label;
  }
}

// The sizes sit on the limits: 18 bytes suffice for a plain header and 40 for an extensible
// format, and one byte less gives an empty result. Bytes beyond the format's own length must not
// reach the copy.
TEST(engine_formats, the_device_format_property_is_used_only_as_a_blob_holding_a_whole_format) {
  WAVEFORMATEXTENSIBLE x = extensible(8, 48000, 32, 32, 0x63f, subformat_float);
  WAVEFORMATEXTENSIBLE p = plain(WAVE_FORMAT_PCM, 2, 44100, 16);
  std::vector<uint8_t> longer(sizeof x + 8, 0xAB);
  std::memcpy(longer.data(), &x, sizeof x);
  struct case_t {
    const char* label;
    VARTYPE vt;
    const void* data;
    ULONG size;
    wave_format_t expected;
  } cases[] = {
      {"extensible", VT_BLOB, &x, 40, bytes_of(x)},
      {"plain", VT_BLOB, &p, 18, bytes_of(p)},
      {"trailing bytes", VT_BLOB, longer.data(), ULONG(longer.size()), bytes_of(x)},
      {"cut extension", VT_BLOB, &x, 39, {}},
      {"cut header", VT_BLOB, &p, 17, {}},
      {"no data", VT_BLOB, nullptr, 40, {}},
      {"not a blob", VT_UI4, &x, 40, {}},
      {"empty", VT_EMPTY, nullptr, 0, {}},
  };
  for (auto& k : cases) {
    // The variant borrows the test's memory, so it must not go to PropVariantClear, which would
    // try to free it. The VT_UI4 row still carries a usable pointer and size, which leaves the
    // type as its one reason for refusal.
    PROPVARIANT v = {};
    v.vt = k.vt;
    v.blob.cbSize = k.size;
    v.blob.pBlobData = static_cast<BYTE*>(const_cast<void*>(k.data));
    EXPECT_EQ(g_t::device_format_from_property(v), k.expected) << k.label;
  }
}

// The container step changes {24, 24} to {32, 24}, and the last try returns to {24, 24}. The
// stereo row's device would take {32, 24}, yet that shape must not be offered, so its opening
// fails after one try.
TEST(engine_formats, exclusive_mode_tries_the_format_then_24_bits_in_32_then_24_again) {
  using shape_t = std::pair<WORD, WORD>;  // container bits, valid bits
  struct case_t {
    const char* label;
    WAVEFORMATEXTENSIBLE format;
    std::vector<shape_t> accepted;  // what the device takes
    bool opened;
    std::vector<shape_t> tried;
  } cases[] = {
      {"24 bits taken as they are", extensible(8, 48000, 24, 24, 0xff, subformat_pcm), {{24, 24}}, true, {{24, 24}}},
      {"device takes only 24 in 32", extensible(8, 48000, 24, 24, 0xff, subformat_pcm), {{32, 24}}, true,
       {{24, 24}, {32, 24}}},
      {"all refused", extensible(8, 48000, 24, 24, 0xff, subformat_pcm), {}, false, {{24, 24}, {32, 24}, {24, 24}}},
      {"stereo 24 bits has no container step", plain(WAVE_FORMAT_PCM, 2, 48000, 24), {{32, 24}}, false, {{24, 0}}},
      {"16 bits has no container step", extensible(4, 48000, 16, 16, 0x33, subformat_pcm), {}, false, {{16, 16}}},
  };
  for (auto& k : cases) {
    wave_format_t f = bytes_of(k.format);
    std::vector<shape_t> tried;
    // Plays the device: it records each shape offered and accepts those in the row's list. A plain
    // format has no valid-bits field and is recorded with 0, hence {24, 0} in the stereo row.
    bool opened = g_t::open_exclusive(f, [&](const WAVEFORMATEX* t) {
      const WORD valid =
          t->wFormatTag == WAVE_FORMAT_EXTENSIBLE ? reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(t)->Samples.wValidBitsPerSample : 0;
      // Each step must recompute the derived fields: going from 24 to 32 bits on 8 channels moves
      // the frame from 24 to 32 bytes.
      EXPECT_EQ(t->nBlockAlign, t->nChannels * t->wBitsPerSample / 8) << k.label;
      EXPECT_EQ(t->nAvgBytesPerSec, t->nBlockAlign * t->nSamplesPerSec) << k.label;
      tried.push_back({t->wBitsPerSample, valid});
      return std::find(k.accepted.begin(), k.accepted.end(), tried.back()) != k.accepted.end();
    });
    EXPECT_EQ(opened, k.opened) << k.label;
    EXPECT_EQ(tried, k.tried) << k.label;
    // On success f must hold the shape the device accepted last. Reading it through ext() relies
    // on the rows that open being extensible; a plain row that opens would need its own check.
    if (opened) {
      EXPECT_EQ(shape_t(ext(f).Format.wBitsPerSample, ext(f).Samples.wValidBitsPerSample), tried.back()) << k.label;
    }
  }
}

// Frame counts are rate * ms / 1000, cut down to a multiple of 4 so that the buffer splits into
// four equal quarters: 5512 gives quarters of 1378 frames. In the last row 4000000 * 5000 is 2 *
// 10^10, so the product needs more than 32 bits although the result fits.
TEST(engine_formats, buffer_sizes_follow_rate_and_length) {
  struct case_t {
    uint32_t rate;
    int ms;
    uint32_t frames;
  } cases[] = {
      {48000, 125, 6000},   // quarters of 1500 frames
      {44100, 125, 5512},   // 5512.5 cut to whole frames, already a multiple of 4
      {44100, 100, 4408},   // 4410 cut to a multiple of 4
      {192000, 5000, 960000},
      {4000000, 5000, 20000000},  // the product passes 2^32
  };
  for (auto& k : cases) EXPECT_EQ(g_t::dsound_buffer_frames(k.rate, k.ms), k.frames) << k.rate << " " << k.ms;
  WAVEFORMATEXTENSIBLE f = extensible(8, 48000, 24, 24, 0xff, subformat_pcm);
  // Bytes are frames times the block size: 6000 * 24 = 144000.
  EXPECT_EQ(g_t::dsound_buffer_bytes(&f.Format, 125), 6000u * 24);
  // WASAPI durations count units of 100 ns, 10000 to a millisecond.
  EXPECT_EQ(g_t::wasapi_buffer_duration(100), 1000000);
  EXPECT_EQ(g_t::wasapi_buffer_duration(5000), 50000000);
}

}  // namespace
