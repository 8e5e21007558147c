// Pieces of the WASAPI audio renderer filter in-process: the volume-to-level mapping both ways, the advise
// thread on a time source of the test's own, and the renderer base (samples held while paused, scheduled
// on the clock, waits ended by a stop or a flush, the end of the stream reported once it is due). Test
// thread, and one thread that plays the upstream's streaming thread.
#include <gtest/gtest.h>

#include <dshow.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "core/base/handles.h"
#include "playback/dshow/base_renderer.h"
#include "playback/dshow/media_type.h"
#include "playback/player/wasapi/advise_clock.h"
#include "playback/player/wasapi/volume_level.h"
#include "tests/playback/playback_test_support.h"
#include "tests/support/process.h"

namespace {

using namespace playback_test;
using g_t::com_ptr_t;
using g_t::test::wait_until;

// Levels here follow 10^(volume / 1000): -1000 gives 0.1 and -9999 gives 10^-9.999. The bottom
// value -10000 is a special case that means silence, not 10^-10.
TEST(wasapi_volume, volumes_map_to_levels_and_levels_back_to_volumes) {
  struct to_level_t {
    long volume;
    double level;
  } to_level[] = {
      {-10000, 0.0}, {0, 1.0}, {-1000, 0.1}, {-3000, 0.001}, {-9999, 1.0023052380778996e-10},
      {500, 1.0},  // above 0 dB the level stays at 1
  };
  // The tolerance scales with the expected level, so for -10000 it is zero and the result has to
  // be exactly 0.0.
  for (const auto& r : to_level) EXPECT_NEAR(g_t::volume_to_level(r.volume), r.level, r.level * 1e-9) << r.volume;

  struct to_volume_t {
    float level;
    long volume;
  } to_volume[] = {
      {0.0f, -10000}, {1.0f, 0}, {0.1f, -1000}, {0.001f, -3000}, {0.5f, -301},  // -301.03 truncated toward zero
  };
  // A level of 0 has no logarithm, so it must come back as the floor of -10000.
  for (const auto& r : to_volume) EXPECT_EQ(g_t::level_to_volume(r.level), r.volume) << r.level;
}

TEST(advise_clock, an_advise_fires_once_its_time_is_reached_never_before_and_unadvise_cancels_it) {
  std::atomic<int64_t> now{0};
  g_t::advise_clock_t clock([&] { return now.load(); });
  // Both events reset themselves when a wait succeeds, so a later wait on the same event can tell
  // a second firing from the first.
  g_t::handle_t due(::CreateEventW(nullptr, FALSE, FALSE, nullptr)), cancelled(::CreateEventW(nullptr, FALSE, FALSE, nullptr));

  // Times are in 100 ns units: 1000000 + 500000 makes the advise due at 1500000.
  const int32_t first = clock.advise(1000000, 500000, due.get());  // base + stream: 150 ms
  const int32_t second = clock.advise(0, 1600000, cancelled.get());
  EXPECT_NE(first, second);
  // Cancelled while the clock still reads 0, well before its due time of 1600000.
  clock.unadvise(second);
  now = 1499999;
  // The clock stands one unit short of the due time; the 300 ms of real time give the advise
  // thread the chance to fire wrongly.
  EXPECT_EQ(::WaitForSingleObject(due.get(), 300), static_cast<DWORD>(WAIT_TIMEOUT)) << "fired early";
  now = 1500000;
  EXPECT_EQ(::WaitForSingleObject(due.get(), 2000), WAIT_OBJECT_0);
  // This jump passes both due times, so one step checks that the first advise does not repeat and
  // that the cancelled one stays silent. The wait on `due` comes first and gives the thread time,
  // which is why `cancelled` is then only polled.
  now = 5000000;
  EXPECT_EQ(::WaitForSingleObject(due.get(), 300), static_cast<DWORD>(WAIT_TIMEOUT)) << "fired twice";
  EXPECT_EQ(::WaitForSingleObject(cancelled.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "fired after Unadvise";

  // A freed record is taken again by the next advise.
  const int32_t third = clock.advise(5000000, 100000, due.get());
  // The cookie has to be a new one even when the record behind it is reused, so an old cookie
  // cannot name the new advise.
  EXPECT_GT(third, second);
  now = 5100000;
  EXPECT_EQ(::WaitForSingleObject(due.get(), 2000), WAIT_OBJECT_0);
}

// Just enough of a graph for a filter to join it: the events its filters send.
class event_graph_t : public IFilterGraph, public IMediaEventSink {
 public:
  // Both bases derive from IUnknown, so identity is answered through the IFilterGraph base each
  // time, and each cast yields the pointer for the interface asked for.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IFilterGraph)
      *out = static_cast<IFilterGraph*>(this);
    else if (riid == IID_IMediaEventSink)
      *out = static_cast<IMediaEventSink*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  // The counts are constants because the bench owns this object as a plain member; no Release may
  // delete it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveFilter(IBaseFilter*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reconnect(IPin*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Disconnect(IPin*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDefaultSyncSource() override { return E_NOTIMPL; }
  // Events can arrive on the streaming thread while the test thread polls, so the list is written
  // under the lock and received() hands out a copy.
  HRESULT STDMETHODCALLTYPE Notify(long code, LONG_PTR, LONG_PTR) override {
    std::lock_guard<std::mutex> held(lock);
    events.push_back(code);
    return S_OK;
  }
  std::vector<long> received() {
    std::lock_guard<std::mutex> held(lock);
    return events;
  }

 private:
  std::mutex lock;
  std::vector<long> events;
};

// A renderer that notes the start time of each sample it renders.
class noting_renderer_t : public g_t::CBaseRenderer {
 public:
  noting_renderer_t() : g_t::CBaseRenderer(GUID_NULL, L"noting") {}
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* mt) override { return mt->majortype == MEDIATYPE_Audio ? S_OK : S_FALSE; }
  // Runs when the base decides the sample is due, while the test thread may be polling rendered();
  // hence the lock around the list.
  HRESULT DoRenderSample(IMediaSample* s) override {
    REFERENCE_TIME start = 0, stop = 0;
    s->GetTime(&start, &stop);
    std::lock_guard<std::mutex> held(lock_);
    rendered_.push_back(start);
    return S_OK;
  }
  std::vector<REFERENCE_TIME> rendered() {
    std::lock_guard<std::mutex> held(lock_);
    return rendered_;
  }

 private:
  std::mutex lock_;
  std::vector<REFERENCE_TIME> rendered_;
};

// Member order matters: destruction runs in reverse, so the allocator and renderer pointers are
// released before the graph and clock they used, and COM is left last.
struct renderer_bench_t {
  com_scope_t com;
  stub_clock_t clock;
  event_graph_t graph;
  com_ptr_t<noting_renderer_t> renderer;
  com_ptr_t<IMemAllocator> allocator;

  renderer_bench_t() {
    renderer.attach(new noting_renderer_t());
    renderer->JoinFilterGraph(&graph, L"noting");
    renderer->SetSyncSource(&clock);
    ::CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator, allocator.put_void());
    // Four buffers of 64 bytes, alignment 1, no prefix.
    ALLOCATOR_PROPERTIES want = {4, 64, 1, 0}, got = {};
    allocator->SetProperties(&want, &got);
    // GetBuffer fails on an allocator that is not committed, so this must come before the first
    // deliver().
    allocator->Commit();
  }
  // Stopping comes first so that no wait is still using the clock; then the renderer lets go of
  // the graph and the clock, which are members about to be destroyed.
  ~renderer_bench_t() {
    renderer->Stop();
    renderer->JoinFilterGraph(nullptr, nullptr);
    renderer->SetSyncSource(nullptr);
    allocator->Decommit();
  }
  // A sample of [start, stop) delivered on a streaming thread of its own; its result lands in `result`.
  std::thread deliver(REFERENCE_TIME start, REFERENCE_TIME stop, std::atomic<HRESULT>* result) {
    com_ptr_t<IMediaSample> s;
    allocator->GetBuffer(s.put(), nullptr, nullptr, 0);
    s->SetActualDataLength(64);
    s->SetTime(&start, &stop);
    // Receive blocks until the sample is rendered or dropped, so it needs its own thread. The
    // lambda's copy of `s` keeps the sample alive there; `result` and the bench must outlive the
    // thread, so callers join it.
    return std::thread([this, s, result] { *result = renderer->input().Receive(s.get()); });
  }
};

TEST(base_renderer, a_sample_waits_while_paused_and_until_the_clock_reaches_it_then_renders) {
  renderer_bench_t b;
  EXPECT_EQ(b.renderer->GetMiscFlags(), static_cast<ULONG>(AM_FILTER_MISC_FLAGS_IS_RENDERER));
  ASSERT_EQ(b.renderer->Pause(), S_OK);
  std::atomic<HRESULT> result{E_PENDING};
  std::thread streaming = b.deliver(10000000, 20000000, &result);
  ::Sleep(100);
  EXPECT_TRUE(b.renderer->rendered().empty()) << "rendered while paused";
  b.clock.now = 5000000;
  ASSERT_EQ(b.renderer->Run(4000000), S_OK);  // the sample is due at clock 14000000
  // One unit before 4000000 + 10000000, the run's start plus the sample's start.
  b.clock.now = 13999999;
  ::Sleep(100);
  EXPECT_TRUE(b.renderer->rendered().empty()) << "rendered early";
  b.clock.now = 14000001;
  EXPECT_TRUE(wait_until(2000, [&] { return !b.renderer->rendered().empty(); }));
  streaming.join();
  EXPECT_EQ(result.load(), S_OK);
  EXPECT_EQ(b.renderer->rendered(), std::vector<REFERENCE_TIME>{10000000});
}

TEST(base_renderer, a_stop_or_a_flush_ends_the_wait_for_the_clock_and_drops_the_sample) {
  for (bool flush : {false, true}) {
    SCOPED_TRACE(flush ? "flush" : "stop");
    renderer_bench_t b;
    ASSERT_EQ(b.renderer->Run(0), S_OK);
    // E_PENDING stands for "Receive has not returned yet"; the loop below waits for it to change.
    std::atomic<HRESULT> result{E_PENDING};
    // Nothing in this test moves the clock, so only the stop or the flush can end this wait.
    std::thread streaming = b.deliver(100000000, 110000000, &result);  // 10 s ahead of the clock
    ::Sleep(100);
    if (flush)
      b.renderer->input().BeginFlush();
    else
      b.renderer->Stop();
    EXPECT_TRUE(wait_until(2000, [&] { return result.load() != E_PENDING; }));
    streaming.join();
    // S_FALSE tells the upstream to stop sending without reporting an error.
    EXPECT_EQ(result.load(), S_FALSE);
    EXPECT_TRUE(b.renderer->rendered().empty());
    if (flush) {
      b.renderer->input().EndFlush();
      // Flushed, the renderer takes samples again.
      std::thread next = b.deliver(0, 100000, &result);
      next.join();
      // Only the new sample is listed, which also shows that the flushed one was not rendered
      // late.
      EXPECT_EQ(b.renderer->rendered(), std::vector<REFERENCE_TIME>{0});
    }
  }
}

TEST(base_renderer, the_end_of_the_stream_completes_once_the_clock_reaches_the_last_sample) {
  renderer_bench_t b;
  ASSERT_EQ(b.renderer->Run(0), S_OK);
  std::atomic<HRESULT> result{E_PENDING};
  // The clock is already inside the sample [0, 3000000), so it renders at once, yet its stop time
  // is still ahead.
  b.clock.now = 1000000;
  b.deliver(0, 3000000, &result).join();
  ASSERT_EQ(result.load(), S_OK);
  std::atomic<HRESULT> ended{E_PENDING};
  // Called from its own thread so that the test can go on to move the clock even if the call waits
  // for the last sample's stop time.
  std::thread streaming([&] { ended = b.renderer->input().EndOfStream(); });
  ::Sleep(100);
  EXPECT_TRUE(b.graph.received().empty()) << "completed before the last sample was due";
  b.clock.now = 3000000;
  EXPECT_TRUE(wait_until(2000, [&] { return !b.graph.received().empty(); }));
  streaming.join();
  // Comparing the whole list also proves that completion was reported once and nothing else was
  // sent.
  EXPECT_EQ(b.graph.received(), std::vector<long>{EC_COMPLETE});
  // After the end nothing more is taken.
  b.deliver(3000000, 4000000, &result).join();
  // An error code here, unlike the S_FALSE of a stop or flush.
  EXPECT_EQ(result.load(), VFW_E_SAMPLE_REJECTED_EOS);
}

}  // namespace
