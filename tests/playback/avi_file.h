// Uncompressed AVI files built from the documented RIFF layout: 32-bit RGB frames of one colour and,
// optionally, an interleaved PCM sound track, with an index. Test thread.
#pragma once
#include <cstdint>
#include <vector>

#include "tests/playback/playback_test_support.h"

namespace playback_test {

// Describes a small AVI that avi_file builds in memory in one forward pass: the header lists, then
// the picture and sound chunks, then the index. Chunk sizes are unknown when a chunk begins, so
// open_chunk leaves a zero and close_chunk patches it; nested chunks must therefore be closed
// innermost first. The frame rate must not be zero, because it is a divisor even without sound,
// and the channel count must not be zero when there are samples.
struct avi_spec_t {
  uint32_t width = 64, height = 48;
  uint32_t fps = 10;
  uint32_t frames = 20;
  uint32_t colour = 0x00336699;  // 0x00RRGGBB of every pixel
  // Sound: 16-bit PCM interleaved samples at `rate` with `channels`; none when empty.
  uint32_t rate = 48000;
  uint16_t channels = 2;
  std::vector<int32_t> samples;
};

namespace avi_detail {

// Copies exactly four characters and no terminator, so short codes such as "DIB " need their
// trailing space.
inline void fourcc(std::vector<uint8_t>& out, const char* f) { out.insert(out.end(), f, f + 4); }

// Appends a chunk header with a size to be patched; returns the size field's offset.
inline size_t open_chunk(std::vector<uint8_t>& out, const char* id) {
  fourcc(out, id);
  // An offset rather than a pointer, since the vector may reallocate as the chunk grows.
  const size_t at = out.size();
  put_le(out, 0, 4);
  return at;
}

// The size leaves out the id and the size field: a stream header with its size field at 4 and its
// end at 64 gets 64 - 4 - 4 = 56. A pad byte is not counted in the chunk's own size, but it is in
// that of the enclosing chunk, which closes later.
inline void close_chunk(std::vector<uint8_t>& out, size_t size_at) {
  const uint32_t size = static_cast<uint32_t>(out.size() - size_at - 4);
  for (int b = 0; b < 4; ++b) out[size_at + b] = static_cast<uint8_t>(size >> (8 * b));
  if (size & 1) out.push_back(0);  // chunks are word aligned
}

// The list type is written after the size field and so counts towards the list's size; close_chunk
// ends lists too.
inline size_t open_list(std::vector<uint8_t>& out, const char* type) {
  const size_t at = open_chunk(out, "LIST");
  fourcc(out, type);
  return at;
}

// AVISTREAMHEADER (56 bytes).
inline void stream_header(std::vector<uint8_t>& out, const char* type, const char* handler, uint32_t scale,
                          uint32_t rate, uint32_t length, uint32_t buffer, uint32_t sample_size, uint16_t right,
                          uint16_t bottom) {
  const size_t at = open_chunk(out, "strh");
  fourcc(out, type);
  if (handler) {
    fourcc(out, handler);
  } else {
    put_le(out, 0, 4);
  }
  put_le(out, 0, 4);   // flags
  put_le(out, 0, 4);   // priority, language
  put_le(out, 0, 4);   // initial frames
  put_le(out, scale, 4);
  put_le(out, rate, 4);
  put_le(out, 0, 4);   // start
  put_le(out, length, 4);
  put_le(out, buffer, 4);
  put_le(out, 0xFFFFFFFF, 4);  // quality: default
  put_le(out, sample_size, 4);
  put_le(out, 0, 2);
  put_le(out, 0, 2);
  put_le(out, right, 2);
  put_le(out, bottom, 2);
  close_chunk(out, at);
}

}  // namespace avi_detail

inline std::vector<uint8_t> avi_file(const avi_spec_t& s) {
  using namespace avi_detail;
  const bool sound = !s.samples.empty();
  const uint32_t frame_bytes = s.width * s.height * 4;
  const uint32_t block = s.channels * 2u;
  // Counts whole sample frames, so a trailing incomplete one is left out.
  const uint32_t sound_frames = sound ? static_cast<uint32_t>(s.samples.size() / s.channels) : 0;
  // 48000 / 10 gives 4800. The division truncates, and the last picture's sound chunk picks up
  // what this leaves over.
  const uint32_t sound_per_video = s.rate / s.fps;  // sound frames stored beside each picture

  std::vector<uint8_t> out;
  const size_t riff = open_chunk(out, "RIFF");
  fourcc(out, "AVI ");
  const size_t hdrl = open_list(out, "hdrl");
  {
    const size_t avih = open_chunk(out, "avih");
    put_le(out, 1000000 / s.fps, 4);
    put_le(out, (frame_bytes + sound_per_video * block) * s.fps, 4);
    put_le(out, 0, 4);
    put_le(out, 0x10 | 0x100, 4);  // has an index, interleaved
    put_le(out, s.frames, 4);
    put_le(out, 0, 4);
    put_le(out, sound ? 2 : 1, 4);
    put_le(out, frame_bytes, 4);
    put_le(out, s.width, 4);
    put_le(out, s.height, 4);
    for (int i = 0; i < 4; ++i) put_le(out, 0, 4);
    close_chunk(out, avih);
  }
  {
    const size_t strl = open_list(out, "strl");
    stream_header(out, "vids", "DIB ", 1, s.fps, s.frames, frame_bytes, 0, static_cast<uint16_t>(s.width),
                  static_cast<uint16_t>(s.height));
    const size_t strf = open_chunk(out, "strf");
    put_le(out, 40, 4);  // BITMAPINFOHEADER
    put_le(out, s.width, 4);
    put_le(out, s.height, 4);  // bottom-up rows
    put_le(out, 1, 2);
    put_le(out, 32, 2);
    put_le(out, 0, 4);  // BI_RGB
    put_le(out, frame_bytes, 4);
    for (int i = 0; i < 4; ++i) put_le(out, 0, 4);
    close_chunk(out, strf);
    close_chunk(out, strl);
  }
  if (sound) {
    const size_t strl = open_list(out, "strl");
    // Rate over scale is the number of units per second: 192000 / 4 = 48000 sample frames for
    // 16-bit stereo, so the length is in frames as well. This list comes second, which makes the
    // sound stream 01 in the chunk ids below.
    stream_header(out, "auds", nullptr, block, s.rate * block, sound_frames, sound_per_video * block, block, 0, 0);
    const size_t strf = open_chunk(out, "strf");
    put_le(out, 1, 2);  // WAVEFORMATEX, PCM
    put_le(out, s.channels, 2);
    put_le(out, s.rate, 4);
    put_le(out, s.rate * block, 4);
    put_le(out, block, 2);
    put_le(out, 16, 2);
    put_le(out, 0, 2);
    close_chunk(out, strf);
    close_chunk(out, strl);
  }
  close_chunk(out, hdrl);

  struct index_t {
    const char* id;
    uint32_t offset, size;
  };
  std::vector<index_t> index;
  const size_t movi = open_list(out, "movi");
  const size_t movi_base = movi + 4;  // index offsets count from the list type "movi"
  uint32_t sound_at = 0;
  for (uint32_t f = 0; f < s.frames; ++f) {
    const size_t video = open_chunk(out, "00db");
    // Little-endian order puts blue first, as BI_RGB expects: 0x00336699 is stored as 99 66 33 00.
    for (uint32_t p = 0; p < s.width * s.height; ++p) put_le(out, s.colour, 4);
    // The returned offset is that of the size field, so 4 is taken off to reach the chunk id. The
    // first picture gets 4, just behind "movi"; a chunk after a 12288-byte picture gets 4 + 8 +
    // 12288 = 12300.
    index.push_back({"00db", static_cast<uint32_t>(video - 4 - movi_base), frame_bytes});
    close_chunk(out, video);
    if (sound && sound_at < sound_frames) {
      // The last picture takes all remaining sound: with 20 pictures and 100000 sound frames it
      // gets 100000 - 19 * 4800 = 8800. If the sound runs out earlier, the later pictures have no
      // sound chunk.
      const uint32_t n = (f + 1 == s.frames) ? sound_frames - sound_at
                                             : (sound_per_video < sound_frames - sound_at ? sound_per_video
                                                                                           : sound_frames - sound_at);
      const size_t audio = open_chunk(out, "01wb");
      // Only the low 16 bits of each value are stored, so -1 becomes FF FF and values outside the
      // 16-bit range would wrap.
      for (uint32_t k = 0; k < n * s.channels; ++k)
        put_le(out, static_cast<uint32_t>(s.samples[sound_at * s.channels + k]), 2);
      index.push_back({"01wb", static_cast<uint32_t>(audio - 4 - movi_base), n * block});
      close_chunk(out, audio);
      sound_at += n;
    }
  }
  close_chunk(out, movi);
  const size_t idx1 = open_chunk(out, "idx1");
  for (const index_t& e : index) {
    fourcc(out, e.id);
    put_le(out, 0x10, 4);  // key frame
    put_le(out, e.offset, 4);
    put_le(out, e.size, 4);
  }
  close_chunk(out, idx1);
  // Closed last so that its size covers the index too; the 32-bit size field limits the file to
  // less than 4 GiB.
  close_chunk(out, riff);
  return out;
}

}  // namespace playback_test
