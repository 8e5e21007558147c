// The file side of the crossover benchmarks: the 48 kHz stereo 32-bit float input read block by block
// as 32-bit PCM, and 24-bit stereo band files written beside it; the benchmark's main thread.
#pragma once
#include <emmintrin.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

// Positions `f` at the data of a 48 kHz stereo 32-bit float WAV file and gives its frame count.
inline bool open_float_wav(FILE* f, uint32_t& frames) {
  char riff[12];
  if (fread(riff, 1, 12, f) != 12 || std::memcmp(riff, "RIFF", 4) || std::memcmp(riff + 8, "WAVE", 4))
    return false;
  bool is_float_stereo = false;
  for (char head[8]; fread(head, 1, 8, f) == 8;) {
    uint32_t size;
    std::memcpy(&size, head + 4, 4);
    if (!std::memcmp(head, "data", 4)) {
      frames = size / 8;
      return is_float_stereo;
    }
    std::vector<uint8_t> body(size + (size & 1));
    if (fread(body.data(), 1, body.size(), f) != body.size()) return false;
    if (!std::memcmp(head, "fmt ", 4) && size >= 16) {
      uint16_t tag, channels, bits;
      uint32_t rate;
      std::memcpy(&tag, body.data(), 2);
      std::memcpy(&channels, body.data() + 2, 2);
      std::memcpy(&rate, body.data() + 4, 4);
      std::memcpy(&bits, body.data() + 14, 2);
      if (tag == 0xFFFE && size >= 26) std::memcpy(&tag, body.data() + 24, 2);
      is_float_stereo = tag == 3 && channels == 2 && bits == 32 && rate == 48000;
    }
  }
  return false;
}

// The runtime's default 4 KB buffer turns every block into several system calls, each a costly step
// under Wine; a megabyte per file makes them rare.
inline void use_big_buffer(FILE* f) { setvbuf(f, nullptr, _IOFBF, size_t(1) << 20); }

// The float input as 32-bit PCM frames, block by block.
class float_wav_reader_t {
 public:
  // False (with a message) when the file is missing or not 48 kHz stereo 32-bit float.
  bool open(const wchar_t* path, const char* program) {
    file_ = _wfopen(path, L"rb");
    if (file_) use_big_buffer(file_);
    if (!file_ || !open_float_wav(file_, frames_)) {
      std::fprintf(stderr, "%s: %ls is not a 48 kHz stereo 32-bit float WAV file\n", program, path);
      return false;
    }
    left_ = frames_;
    return true;
  }
  ~float_wav_reader_t() {
    if (file_) fclose(file_);
  }
  uint32_t frames() const { return frames_; }

  // Fills up to n interleaved stereo frames (full scale 2147483647); returns how many (0 at the end).
  int32_t read(int32_t* to, int32_t n) {
    n = static_cast<int32_t>(std::min<uint32_t>(left_, static_cast<uint32_t>(n)));
    samples_.resize(2 * static_cast<size_t>(n));
    n = static_cast<int32_t>(fread(samples_.data(), 8, n, file_));
    left_ = n > 0 ? left_ - n : 0;
    for (int32_t i = 0; i < 2 * n; ++i)
      to[i] = _mm_cvtsd_si32(_mm_set_sd(std::clamp(double(samples_[i]), -1.0, 1.0) * 2147483647.0));
    return n;
  }

 private:
  FILE* file_ = nullptr;
  uint32_t frames_ = 0, left_ = 0;
  std::vector<float> samples_;
};

// Four 24-bit stereo band files "<prefix>1.wav" .. "<prefix>4.wav" in a folder.
class band_files_t {
 public:
  static constexpr int bands = 4;

  bool open(const std::wstring& dir, const wchar_t* prefix, uint32_t frames, const char* program) {
    for (int b = 0; b < bands; ++b) {
      const std::wstring path = dir + L"\\" + prefix + std::to_wstring(b + 1) + L".wav";
      files_[b] = _wfopen(path.c_str(), L"wb");
      if (!files_[b]) {
        std::fprintf(stderr, "%s: cannot write %ls\n", program, path.c_str());
        return false;
      }
      use_big_buffer(files_[b]);
      const uint32_t bytes = frames * 6;
      const uint32_t head[] = {0x46464952u, 36 + bytes, 0x45564157u, 0x20746d66u, 16,   0x00020001u,
                               48000,       48000 * 6,  0x00180006u, 0x61746164u, bytes};
      ok_ &= fwrite(head, 4, sizeof head / 4, files_[b]) == sizeof head / 4;
    }
    return true;
  }
  // n frames of 24-bit stereo for band b.
  void write(int b, const uint8_t* frames, int32_t n) {
    ok_ &= fwrite(frames, 6, n, files_[b]) == static_cast<size_t>(n);
  }
  // Closes the files; false when any write failed.
  bool close() {
    for (FILE*& f : files_)
      if (f) ok_ &= fclose(f) == 0, f = nullptr;
    return ok_;
  }
  ~band_files_t() { close(); }

 private:
  FILE* files_[bands] = {};
  bool ok_ = true;
};

}  // namespace bench
