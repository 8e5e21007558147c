// Tone player, recorder and tone level for sound tests. The player and the recorder run their streams on
// threads of their own (COM multithreaded there); the rest on the caller's thread.
#include "tests/ch_div/sound_io.h"

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

#include <numbers>

#include "ch_div/engine/endpoints.h"
#include "core/base/com_ptr.h"

namespace g_t::test {

namespace {

constexpr GUID subformat_float = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr REFERENCE_TIME buffer_duration = 2000000;  // 200 ms

// Owns the format that GetMixFormat allocates. CoTaskMemFree accepts null, so an unfilled one is
// fine too.
struct mix_format_t {
  WAVEFORMATEX* f = nullptr;
  ~mix_format_t() { ::CoTaskMemFree(f); }
};

bool is_float32(const WAVEFORMATEX* f) {
  if (f->wBitsPerSample != 32) return false;
  if (f->wFormatTag == WAVE_FORMAT_IEEE_FLOAT) return true;
  // The tag must be tested before the cast, because only an extensible format has the SubFormat
  // field.
  return f->wFormatTag == WAVE_FORMAT_EXTENSIBLE &&
         reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(f)->SubFormat == subformat_float;
}

// An audio client on the endpoint with that friendly name, initialised in shared mode with its float mix
// format; null when any of it fails.
com_ptr_t<IAudioClient> open_client(EDataFlow flow, const std::wstring& name, mix_format_t& mix) {
  com_ptr_t<IMMDevice> device = find_endpoint(list_endpoints(flow, "sound test", "listing endpoints").get(), name);
  com_ptr_t<IAudioClient> client;
  // The order matters: each call needs the one before it, and the format must be known to be float
  // before the stream is initialised with it, since callers treat the buffers as float.
  if (!device || FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, client.put_void())) ||
      FAILED(client->GetMixFormat(&mix.f)) || !is_float32(mix.f) ||
      FAILED(client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, buffer_duration, 0, mix.f, nullptr)))
    return {};
  return client;
}

// Polls for up to 1000 * 10 ms, about ten seconds. A stream still starting by then counts as
// failed, like state -1.
bool wait_state(std::atomic<int>& state) {
  for (int i = 0; i < 1000 && state == 0; ++i) ::Sleep(10);
  return state == 1;
}

}  // namespace

// The thread starts in the initialiser list and uses the other members at once, so thread_ has to
// stay last in the class. The endpoint name is captured by value because the caller's string may
// be gone before the thread reads it.
tone_player_t::tone_player_t(const std::wstring& endpoint, std::vector<double> frequencies, double amplitude)
    : frequencies_(std::move(frequencies)), amplitude_(amplitude), thread_([this, endpoint] { run(endpoint); }) {}

tone_player_t::~tone_player_t() {
  // The flag must be set before the join, or the loop in run would not end. Joining keeps the
  // members alive until the thread has finished with them.
  stop_ = true;
  thread_.join();
}

bool tone_player_t::playing() { return wait_state(state_); }

void tone_player_t::run(std::wstring endpoint) {
  ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  {
    // The inner block releases the interfaces and the format before CoUninitialize runs.
    mix_format_t mix;
    com_ptr_t<IAudioClient> client = open_client(eRender, endpoint, mix);
    com_ptr_t<IAudioRenderClient> render;
    UINT32 size = 0;
    if (!client || FAILED(client->GetService(__uuidof(IAudioRenderClient), render.put_void())) ||
        FAILED(client->GetBufferSize(&size)) || FAILED(client->Start())) {
      state_ = -1;
    } else {
      state_ = 1;
      const uint32_t channels = mix.f->nChannels;
      const double rate = mix.f->nSamplesPerSec;
      // Counts frames across buffers, so each sine continues in phase from one buffer to the next
      // without a click.
      uint64_t n = 0;
      while (!stop_) {
        UINT32 padding = 0;
        BYTE* data = nullptr;
        // The free room is the buffer size less what is still queued. Playback can only lower the
        // padding before GetBuffer, so the request still fits.
        if (SUCCEEDED(client->GetCurrentPadding(&padding)) && size > padding &&
            SUCCEEDED(render->GetBuffer(size - padding, &data))) {
          float* out = reinterpret_cast<float*>(data);
          for (UINT32 k = 0; k < size - padding; ++k, ++n) {
            double v = 0;
            // The sines add up: three at amplitude 0.25 can peak at 0.75.
            for (double f : frequencies_) v += std::sin(2 * std::numbers::pi * f * double(n) / rate);
            for (uint32_t c = 0; c < channels; ++c) *out++ = static_cast<float>(amplitude_ * v);
          }
          render->ReleaseBuffer(size - padding, 0);
        }
        ::Sleep(5);
      }
      client->Stop();
    }
  }
  ::CoUninitialize();
}

recorder_t::recorder_t(const std::wstring& endpoint, uint32_t keep_seconds)
    : keep_seconds_(keep_seconds), thread_([this, endpoint] { run(endpoint); }) {}

recorder_t::~recorder_t() {
  stop_ = true;
  thread_.join();
}

bool recorder_t::recording() { return wait_state(state_); }

bool recorder_t::wait_frames(uint64_t count, DWORD timeout_ms) const {
  // Counting from the total at the time of the call leaves out earlier frames. The unsigned tick
  // difference stays right when GetTickCount wraps.
  const uint64_t target = total_ + count;
  const DWORD start = ::GetTickCount();
  while (total_ < target) {
    if (::GetTickCount() - start > timeout_ms) return false;
    ::Sleep(10);
  }
  return true;
}

std::vector<float> recorder_t::newest(uint32_t count) const {
  std::lock_guard<std::mutex> held(mutex_);
  // Asking for more than is held gives what there is. The count is in frames: 100 stereo frames
  // are 200 floats.
  const size_t n = std::min<size_t>(samples_.size(), size_t(count) * channels_);
  return std::vector<float>(samples_.end() - n, samples_.end());
}

void recorder_t::run(std::wstring endpoint) {
  ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  {
    mix_format_t mix;
    com_ptr_t<IAudioClient> client = open_client(eCapture, endpoint, mix);
    com_ptr_t<IAudioCaptureClient> capture;
    if (!client || FAILED(client->GetService(__uuidof(IAudioCaptureClient), capture.put_void())) ||
        FAILED(client->Start())) {
      state_ = -1;
    } else {
      // Channels and rate are set before the state becomes 1, so they can be relied on once
      // recording() has returned true; until then they may be 0.
      channels_ = mix.f->nChannels;
      rate_ = mix.f->nSamplesPerSec;
      // Measured in floats, not frames: 4 seconds of 48 kHz stereo are 384000.
      const size_t keep = size_t(keep_seconds_) * rate_ * channels_;
      state_ = 1;
      while (!stop_) {
        BYTE* data = nullptr;
        UINT32 frames = 0;
        DWORD flags = 0;
        // Takes all waiting packets before sleeping. An empty queue also returns a success code,
        // so the frame count has to end the loop.
        while (SUCCEEDED(capture->GetBuffer(&data, &frames, &flags, nullptr, nullptr)) && frames > 0) {
          {
            std::lock_guard<std::mutex> held(mutex_);
            const float* in = reinterpret_cast<const float*>(data);
            // With this flag the buffer's contents are to be ignored, so zeros are stored to keep
            // the timing.
            if (flags & AUDCLNT_BUFFERFLAGS_SILENT)
              samples_.insert(samples_.end(), size_t(frames) * channels_, 0.0f);
            else
              samples_.insert(samples_.end(), in, in + size_t(frames) * channels_);
            // Trimming waits until twice the wanted length is held, then cuts back to it, so the
            // costly move to the front happens rarely instead of with each packet.
            if (samples_.size() > 2 * keep) samples_.erase(samples_.begin(), samples_.end() - keep);
          }
          // Raised after the samples are stored, so frames that wait_frames has counted are
          // already there for newest.
          total_ += frames;
          capture->ReleaseBuffer(frames);
        }
        ::Sleep(5);
      }
      client->Stop();
    }
  }
  ::CoUninitialize();
}

// Multiplies the windowed samples by a cosine and a sine of the wanted frequency and takes the
// length of the two sums, so the tone's phase does not matter.
double tone_level(const std::vector<float>& frames, uint32_t channels, uint32_t channel, double rate, double frequency) {
  const size_t n = frames.size() / channels;
  // One frame would make the divisor n - 1 zero.
  if (n < 2) return 0;
  double re = 0, im = 0, weight = 0;
  const double step = 2 * std::numbers::pi / double(n - 1);
  for (size_t k = 0; k < n; ++k) {
    const double w = 0.35875 - 0.48829 * std::cos(step * k) + 0.14128 * std::cos(2 * step * k) -
                     0.01168 * std::cos(3 * step * k);
    const double phase = 2 * std::numbers::pi * frequency * double(k) / rate;
    const double x = frames[k * channels + channel] * w;
    re += x * std::cos(phase);
    im -= x * std::sin(phase);
    weight += w;
  }
  // A real sine puts half its amplitude at the positive frequency, so the sum is about A / 2 times
  // the window's weight; doubling and dividing by that weight gives A.
  return 2 * std::hypot(re, im) / weight;
}

double peak_level(const std::vector<float>& frames, uint32_t channels, uint32_t channel) {
  double peak = 0;
  // Starts at the channel's first sample and steps a whole frame at a time; an empty recording
  // gives 0.
  for (size_t k = channel; k < frames.size(); k += channels) peak = std::max(peak, double(std::fabs(frames[k])));
  return peak;
}

}  // namespace g_t::test
