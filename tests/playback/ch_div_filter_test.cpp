// The channel-divider filter: in a real Wine graph before the DirectSound renderer, and on its own with
// an exact stand-in converter for the rules a graph cannot show on demand (late samples against a stub
// clock, blocks too large for the buffer, output times against the delay an impulse takes); test thread.
#include <gtest/gtest.h>

#include <dshow.h>
#include <process.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/settings/ch_div_params.h"
#include "dsp/object/identity_converter.h"
#include "dsp/object/wave_format.h"
#include "playback/dshow/media_type.h"
#include "playback/player/filters/ch_div_filter.h"
#include "playback/player/filters/pre_volume_and_mute.h"
#include "tests/playback/playback_test_support.h"
#include "tests/playback/test_profiles.h"
#include "tests/support/sound_analysis.h"
#include "tests/support/sound_capture.h"

namespace {

using namespace playback_test;
using g_t::ch_div_t;
using g_t::com_ptr_t;

g_t::media_type_t pcm_type(uint32_t rate, uint16_t channels, uint16_t bits, uint16_t extra = 0) {
  std::vector<uint8_t> block(18 + extra, 0);
  WAVEFORMATEX f = {WAVE_FORMAT_PCM, channels, rate, rate * channels * bits / 8, WORD(channels * bits / 8), bits, extra};
  std::memcpy(block.data(), &f, 18);
  g_t::media_type_t mt;
  mt->majortype = MEDIATYPE_Audio;
  mt->subtype = MEDIASUBTYPE_PCM;
  mt.set_format(FORMAT_WaveFormatEx, block.data(), uint32_t(block.size()));
  return mt;
}

struct changed_format_feeder_t {
  ch_div_t* divider;
  IMemAllocator *inputs, *outputs;
  HRESULT result = E_PENDING;
  long produced = 0;
  static unsigned __stdcall run(void* self) {
    auto* f = static_cast<changed_format_feeder_t*>(self);
    g_t::media_type_t changed = pcm_type(44100, 2, 16);
    for (int block = 0; block < 3; ++block) {
      com_ptr_t<IMediaSample> in, out;
      f->inputs->GetBuffer(in.put(), nullptr, nullptr, 0);
      f->outputs->GetBuffer(out.put(), nullptr, nullptr, 0);
      BYTE* p = nullptr;
      in->GetPointer(&p);
      const std::vector<int32_t> samples = tone(44100, 2, 0.1, 1000.0, 8000.0);
      for (size_t i = 0; i < samples.size(); ++i) reinterpret_cast<int16_t*>(p)[i] = int16_t(samples[i]);
      in->SetActualDataLength(long(samples.size() * 2));
      in->SetMediaType(block == 0 ? &changed.get() : nullptr);
      f->result = f->divider->Transform(in.get(), out.get());
      if (f->result != S_OK) break;
      f->produced += out->GetActualDataLength();
    }
    return 0;
  }
};

// Wine's parsers stream on threads without COM; a new format there makes the DSP create its converter,
// a COM object, on such a thread. Runs first, before any test of this program makes a multithreaded
// apartment that such a thread would join unasked.
TEST(ch_div_filter, a_new_format_on_a_streaming_thread_without_com_gets_its_converter) {
  ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  {
    auto divider = ch_div_t::create();
    divider->dsp().set_params(unity_two_way(16, 1));
    g_t::media_type_t in = pcm_type(48000, 2, 16);
    ASSERT_EQ(divider->CheckInputType(&in.get()), S_OK);
    g_t::media_type_t out;
    ASSERT_EQ(divider->GetMediaType(0, &out), S_OK);
    com_ptr_t<IMemAllocator> inputs, outputs;
    for (IMemAllocator** a : {inputs.put(), outputs.put()}) {
      ::CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator, (void**)a);
      ALLOCATOR_PROPERTIES want = {1, 1 << 20, 1, 0}, got = {};
      (*a)->SetProperties(&want, &got);
      (*a)->Commit();
    }
    changed_format_feeder_t feeder{divider.get(), inputs.get(), outputs.get()};
    HANDLE thread = reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, &changed_format_feeder_t::run, &feeder, 0, nullptr));
    EXPECT_EQ(::WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
    ::CloseHandle(thread);
    EXPECT_EQ(feeder.result, S_OK);
    // 0.3 s at 44.1 kHz comes out at 48 kHz (less what the resampler still holds).
    EXPECT_GT(feeder.produced, 48000 * 4 / 5);
    inputs->Decommit();
    outputs->Decommit();
  }
  ::CoUninitialize();
}

TEST(ch_div_filter, plays_a_tone_in_a_graph_before_the_directsound_renderer_and_its_levels_rise) {
  com_scope_t com;
  g_t::test::sound_capture_t capture;
  const std::wstring path = temp_file(L"ch_div_tone.wav");
  ASSERT_TRUE(write_file(path, test_tone_wav(2.0)));
  com_ptr_t<IGraphBuilder> graph;
  ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                              graph.put_void()));
  com_ptr_t<IBaseFilter> source;
  ASSERT_HRESULT_SUCCEEDED(graph->AddSourceFilter(path.c_str(), L"", source.put()));
  auto pre = g_t::pre_volume_and_mute_t::create();
  ASSERT_HRESULT_SUCCEEDED(graph->AddFilter(pre.get(), L"pre volume and mute"));
  ASSERT_HRESULT_SUCCEEDED(graph->Render(first_pin(source.get(), PINDIR_OUTPUT).get()));

  // The default renderer gives way to the channel divider and a DirectSound renderer behind it.
  com_ptr_t<IPin> pre_out = first_pin(pre.get(), PINDIR_OUTPUT);
  com_ptr_t<IPin> old_in;
  ASSERT_HRESULT_SUCCEEDED(pre_out->ConnectedTo(old_in.put()));
  PIN_INFO old = {};
  old_in->QueryPinInfo(&old);
  graph->Disconnect(pre_out.get());
  graph->Disconnect(old_in.get());
  graph->RemoveFilter(old.pFilter);
  old.pFilter->Release();
  com_ptr_t<IBaseFilter> renderer;
  ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                              renderer.put_void()));
  auto divider = ch_div_t::create();
  divider->dsp().set_params(unity_two_way(16, 1));
  ASSERT_HRESULT_SUCCEEDED(graph->AddFilter(renderer.get(), L"Default DirectSound Device"));
  ASSERT_HRESULT_SUCCEEDED(graph->AddFilter(divider.get(), L"ch div output"));
  ASSERT_HRESULT_SUCCEEDED(graph->ConnectDirect(pre_out.get(), first_pin(divider.get(), PINDIR_INPUT).get(), nullptr));
  ASSERT_HRESULT_SUCCEEDED(graph->ConnectDirect(first_pin(divider.get(), PINDIR_OUTPUT).get(),
                                                first_pin(renderer.get(), PINDIR_INPUT).get(), nullptr));
  // The duration reaches the renderer through the divider's output pin.
  com_ptr_t<IMediaSeeking> seeking;
  graph->QueryInterface(IID_IMediaSeeking, seeking.put_void());
  LONGLONG duration = 0;
  EXPECT_HRESULT_SUCCEEDED(seeking->GetDuration(&duration));
  EXPECT_EQ(duration, 20'000'000);

  ASSERT_TRUE(capture.start());
  EXPECT_EQ(run_until_complete(graph.get(), 10000), EC_COMPLETE);
  EXPECT_TRUE(capture.wait_for_tone_to_end(1000.0, 4096.0, 5000));
  stop_graph(graph.get());
  const g_t::test::stereo_samples_t recorded = capture.stop();
  for (int channel = 0; channel < 2; ++channel) {
    const auto span = g_t::test::tone_span(recorded, channel, 1000.0, 48000, 4096.0);
    ASSERT_TRUE(span.found) << channel;
    EXPECT_GT(double(span.end - span.first) / 48000, 1.8) << channel;
    EXPECT_NEAR(g_t::test::median_tone_amplitude(recorded, channel, 1000.0, 48000, span.first, span.end),
                8192.0, 8192.0 * 0.05)
        << channel;
  }
  // Full scale is 1.0: the meter, looking at every 16th frame, sees the quarter-scale tone at 0.2 to 0.25
  // in both channels of the pair.
  for (int c = 0; c < 2; ++c) {
    EXPECT_GT(divider->dsp().levels[c], 0.2) << c;
    EXPECT_LE(divider->dsp().levels[c], 0.2501) << c;
  }
  ::DeleteFileW(path.c_str());
}

// A divider on the identity converter over stereo 32-bit input at 48 kHz, its types agreed, and
// samples from allocators of the given buffer sizes.
struct divider_fixture_t {
  com_scope_t com;
  com_ptr_t<ch_div_t> divider = ch_div_t::create(g_t::make_identity_converter, 1);
  com_ptr_t<IMemAllocator> inputs, outputs;

  explicit divider_fixture_t(const ch_div_params_t& profile, long output_buffer = 1 << 20) {
    divider->dsp().set_params(profile);
    g_t::media_type_t in = pcm_type(48000, 2, 32);
    EXPECT_EQ(divider->CheckInputType(&in.get()), S_OK);
    g_t::media_type_t out;
    EXPECT_EQ(divider->GetMediaType(0, &out), S_OK);
    inputs = allocator(1 << 20);
    outputs = allocator(output_buffer);
  }
  ~divider_fixture_t() {
    inputs->Decommit();
    outputs->Decommit();
  }
  static com_ptr_t<IMemAllocator> allocator(long size) {
    com_ptr_t<IMemAllocator> a;
    ::CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator, a.put_void());
    ALLOCATOR_PROPERTIES want = {2, size, 1, 0}, got = {};
    a->SetProperties(&want, &got);
    a->Commit();
    return a;
  }
  // An input sample of `frames` stereo 32-bit frames with the times of its place in the stream.
  com_ptr_t<IMediaSample> input(const std::vector<int32_t>& samples, int64_t first_frame) {
    com_ptr_t<IMediaSample> s;
    inputs->GetBuffer(s.put(), nullptr, nullptr, 0);
    BYTE* p = nullptr;
    s->GetPointer(&p);
    std::memcpy(p, samples.data(), samples.size() * 4);
    s->SetActualDataLength(long(samples.size() * 4));
    REFERENCE_TIME t0 = first_frame * 10'000'000 / 48000, t1 = (first_frame + int64_t(samples.size() / 2)) * 10'000'000 / 48000;
    s->SetTime(&t0, &t1);
    return s;
  }
  com_ptr_t<IMediaSample> output() {
    com_ptr_t<IMediaSample> s;
    outputs->GetBuffer(s.put(), nullptr, nullptr, 0);
    return s;
  }
};

TEST(ch_div_filter, a_sample_more_than_half_a_second_late_is_dropped_and_counted) {
  struct row_t {
    const char* what;
    bool clock, run;
    REFERENCE_TIME now;
    int64_t first_frame;  // where the sample starts in the stream
    bool dropped;
  } rows[] = {
      {"0.6 s behind the clock", true, true, 6'000'000, 0, true},
      {"0.4 s behind the clock", true, true, 6'000'000, 9600, false},
      {"ahead of the clock", true, true, 0, 48000, false},
      {"no clock", false, true, 0, 0, false},
      {"paused, no stream start yet", true, false, 6'000'000, 0, false},
  };
  for (const row_t& r : rows) {
    divider_fixture_t f(unity_two_way(32, 1));
    stub_clock_t clock;
    clock.now = r.now;
    if (r.clock) f.divider->SetSyncSource(&clock);
    if (r.run) {
      ASSERT_EQ(f.divider->Run(0), S_OK);
    } else {
      ASSERT_EQ(f.divider->Pause(), S_OK);
    }
    com_ptr_t<IMediaSample> out = f.output();
    out->SetActualDataLength(0);
    const HRESULT hr = f.divider->Transform(f.input(std::vector<int32_t>(960, 1000), r.first_frame).get(), out.get());
    EXPECT_EQ(hr, r.dropped ? S_FALSE : S_OK) << r.what;
    EXPECT_EQ(out->GetActualDataLength(), r.dropped ? 0 : 480 * 8) << r.what;
    EXPECT_EQ(f.divider->dsp().dropped_frames, r.dropped ? 1 : 0) << r.what;
    f.divider->Stop();
    f.divider->SetSyncSource(nullptr);
  }
}

// The buffer is sized for the blocks a graph sends; a larger block's output is dropped whole (and
// counted) rather than written past the buffer.
TEST(ch_div_filter, a_block_whose_output_would_not_fit_the_buffer_is_dropped_and_counted) {
  divider_fixture_t f(unity_two_way(32, 1), 4096);
  com_ptr_t<IMediaSample> fits = f.output();
  EXPECT_EQ(f.divider->Transform(f.input(std::vector<int32_t>(1024, 7), 0).get(), fits.get()), S_OK);
  EXPECT_EQ(fits->GetActualDataLength(), 4096);
  fits.reset();
  com_ptr_t<IMediaSample> too_small = f.output();
  too_small->SetActualDataLength(0);
  EXPECT_EQ(f.divider->Transform(f.input(std::vector<int32_t>(1026, 7), 512).get(), too_small.get()), S_FALSE);
  EXPECT_EQ(too_small->GetActualDataLength(), 0);
  EXPECT_EQ(f.divider->dsp().dropped_frames, 1);
}

// An impulse goes in at frame 1000; wherever the output holds it, the output's times must say 1000.
TEST(ch_div_filter, output_times_move_earlier_by_the_delay_an_impulse_really_takes) {
  ch_div_params_t delayed = unity_two_way(32, 2);
  delayed.delay[1][0] = 708334;  // 100 frames at 48 kHz, on the second pair
  ch_div_params_t fir = unity_two_way(32, 2);
  fir.filter_type = 0;
  fir.lp_enable[0] = fir.hp_enable[1] = 1;
  fir.lp_xover_f64[0] = fir.hp_xover_f64[1] = 2000;
  fir.link[0] = 0;
  struct row_t {
    const char* what;
    ch_div_params_t profile;
    int pair;  // the pair with the longest delay
  } rows[] = {
      {"IIR, no delay", unity_two_way(32, 1), 0},
      {"IIR, the second pair delayed", delayed, 1},
      {"FIR sinc crossover", fir, 0},
  };
  for (const row_t& r : rows) {
    divider_fixture_t f(r.profile);
    const int channels = f.divider->dsp().out_channels;
    std::vector<int32_t> out_samples;
    std::vector<REFERENCE_TIME> out_starts;
    for (int64_t block = 0; block < 8; ++block) {
      std::vector<int32_t> in(2 * 4800, 0);
      if (block == 0) in[2 * 1000] = in[2 * 1000 + 1] = 1 << 30;
      com_ptr_t<IMediaSample> out = f.output();
      ASSERT_EQ(f.divider->Transform(f.input(in, block * 4800).get(), out.get()), S_OK) << r.what;
      REFERENCE_TIME t0 = 0, t1 = 0;
      ASSERT_EQ(out->GetTime(&t0, &t1), S_OK);
      out_starts.push_back(t0);
      BYTE* p = nullptr;
      out->GetPointer(&p);
      const size_t n = size_t(out->GetActualDataLength()) / 4;
      ASSERT_EQ(n, size_t(4800) * channels) << r.what;  // the identity converter keeps the frame count
      out_samples.insert(out_samples.end(), reinterpret_cast<int32_t*>(p), reinterpret_cast<int32_t*>(p) + n);
    }
    // The frame where the watched pair's left channel peaks.
    size_t peak_frame = 0;
    for (size_t k = 0; k < out_samples.size() / channels; ++k)
      if (std::abs(int64_t(out_samples[k * channels + 2 * r.pair])) >
          std::abs(int64_t(out_samples[peak_frame * channels + 2 * r.pair])))
        peak_frame = k;
    const int64_t delay = int64_t(peak_frame) - 1000;
    EXPECT_EQ(f.divider->dsp().latency_frames(), delay) << r.what;
    // Block b's output starts where its input started, less the delay.
    for (size_t b = 0; b < out_starts.size(); ++b)
      EXPECT_EQ(out_starts[b], int64_t(b) * 1'000'000 - delay * 10'000'000 / 48000) << r.what << ", block " << b;
  }
}

TEST(ch_div_filter, takes_integer_pcm_of_16_24_or_32_bits_whose_format_block_holds_it_whole) {
  struct row_t {
    const char* what;
    g_t::media_type_t mt;
    bool accepted;
  } rows[] = {
      {"16-bit", pcm_type(44100, 2, 16), true},
      {"24-bit", pcm_type(48000, 2, 24), true},
      {"32-bit", pcm_type(96000, 6, 32), true},
      {"8-bit", pcm_type(48000, 2, 8), false},
      {"a cbSize past the format block", pcm_type(48000, 2, 16), false},
      {"not PCM", pcm_type(48000, 2, 16), false},
  };
  reinterpret_cast<WAVEFORMATEX*>(rows[4].mt->pbFormat)->cbSize = 22;
  rows[5].mt->subtype = MEDIASUBTYPE_IEEE_FLOAT;
  com_scope_t com;
  auto divider = ch_div_t::create(g_t::make_identity_converter, 1);
  for (const row_t& r : rows)
    EXPECT_EQ(divider->CheckInputType(&r.mt.get()), r.accepted ? S_OK : VFW_E_TYPE_NOT_ACCEPTED) << r.what;
  // Without a connected input the buffer size is unknown.
  com_ptr_t<IMemAllocator> a = divider_fixture_t::allocator(16);
  ALLOCATOR_PROPERTIES props = {};
  EXPECT_EQ(divider->DecideBufferSize(a.get(), &props), E_UNEXPECTED);
  a->Decommit();
}

}  // namespace
