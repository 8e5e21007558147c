// Our DirectShow base between test filters of its own: the in-place transform changes samples where they
// lie only when both sides share a writable allocator and copies them otherwise, drops what its
// transform refuses, and a Stop ends a streaming thread that waits for an output buffer; test thread
// and one streaming thread.
#include <gtest/gtest.h>

#include <dshow.h>
#include <process.h>

#include <cstring>
#include <vector>

#include "playback/dshow/base_filter.h"
#include "playback/dshow/input_pin.h"
#include "playback/dshow/media_type.h"
#include "playback/dshow/output_pin.h"
#include "playback/dshow/trans_in_place_filter.h"
#include "playback/dshow/transform_filter.h"
#include "tests/playback/playback_test_support.h"

namespace {

using namespace playback_test;
using g_t::com_ptr_t;

// 0x7777 is 30583, and a buffer counting up from it ends at 30583 + 1023 = 31606, so even the
// marker's buffer stays inside the 16-bit range.
constexpr int16_t drop_marker = 0x7777;

// The source offers and accepts this one type, the copying transform offers it too, and a test
// compares the agreed type with it. The format numbers must agree with each other: 2 channels of
// 16 bits make 4 bytes a frame, and 48000 frames make 192000 bytes a second.
g_t::media_type_t audio_type() {
  WAVEFORMATEX f = {WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
  g_t::media_type_t mt;
  mt->majortype = MEDIATYPE_Audio;
  mt->subtype = MEDIASUBTYPE_PCM;
  mt.set_format(FORMAT_WaveFormatEx, &f, sizeof f);
  return mt;
}

// A push source whose pin announces its samples as read-only or writable.
class source_t : public g_t::base_filter_t {
 public:
  class pin_t : public g_t::output_pin_t {
   public:
    pin_t(source_t* f) : g_t::output_pin_t(f, L"Out") {}
    // S_FALSE is a success code but means refusal here, so a caller has to compare with S_OK
    // instead of using SUCCEEDED.
    HRESULT check_media_type(const AM_MEDIA_TYPE& mt) override { return g_t::same_media_type(mt, audio_type().get()) ? S_OK : S_FALSE; }
    HRESULT get_media_type(int position, g_t::media_type_t& mt) override {
      if (position != 0) return VFW_S_NO_MORE_ITEMS;
      mt = audio_type();
      return S_OK;
    }
    HRESULT decide_buffer_size(IMemAllocator* a, ALLOCATOR_PROPERTIES*) override {
      // Two buffers of 4096 bytes, of which a delivery fills 2048. The second one matters when the
      // in-place filter has to copy: the source still holds the first while the copy needs another
      // from the same allocator.
      ALLOCATOR_PROPERTIES want = {2, 4096, 1, 0}, got = {};
      return a->SetProperties(&want, &got);
    }
    // Uses the allocator the input pin hands out and has no fallback of its own, so any failing
    // step fails the negotiation. The buffers are sized before the pin is notified, and `chosen`
    // is written only after the pin has agreed.
    HRESULT decide_allocator(IMemInputPin* pin, com_ptr_t<IMemAllocator>& chosen) override {
      com_ptr_t<IMemAllocator> a;
      HRESULT hr = pin->GetAllocator(a.put());
      if (SUCCEEDED(hr)) hr = decide_buffer_size(a.get(), nullptr);
      // This flag is how the next filter learns whether it may change the samples it receives.
      if (SUCCEEDED(hr)) hr = pin->NotifyAllocator(a.get(), read_only);
      if (SUCCEEDED(hr)) chosen = a;
      return hr;
    }
    bool read_only = false;
  };
  source_t() : g_t::base_filter_t(GUID_NULL, L"source"), pin_(this) {}
  int pin_count() override { return 1; }
  g_t::base_pin_t* pin(int) override { return &pin_; }

  // Delivers 512 frames counting up from `first` (or starting with the drop marker).
  HRESULT deliver(int16_t first) {
    com_ptr_t<IMediaSample> s;
    // With no flags this call waits until a buffer is free, and its failure is handed back to the
    // caller. The stop test relies on delivery ending with an error.
    HRESULT hr = pin_.get_delivery_buffer(s.put(), nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    BYTE* p = nullptr;
    s->GetPointer(&p);
    auto* v = reinterpret_cast<int16_t*>(p);
    // 512 stereo frames are 1024 values, or 2048 bytes. With `first` = 100, value 0 is 100, value
    // 1000 is 1100 and value 1023 is 1123.
    for (int i = 0; i < 1024; ++i) v[i] = static_cast<int16_t>(first + i);
    s->SetActualDataLength(2048);
    REFERENCE_TIME t0 = 1000, t1 = 2000;
    s->SetTime(&t0, &t1);
    s->SetSyncPoint(TRUE);
    // Neither pointer holds a reference, and the sample is released when this method returns.
    // `last_sample` serves for comparing identities only, and the tests read `last_buffer` while
    // the filters are still running.
    last_sample = s.get();
    last_buffer = v;
    return pin_.deliver(s.get());
  }
  pin_t pin_;
  IMediaSample* last_sample = nullptr;
  int16_t* last_buffer = nullptr;
};

// A sink that notes what it receives (and may keep the samples); it may refuse an allocator it did not
// make.
class sink_t : public g_t::base_filter_t {
 public:
  class pin_t : public g_t::input_pin_t {
   public:
    pin_t(sink_t* f) : g_t::input_pin_t(f, L"In"), owner_(f) {}
    HRESULT check_media_type(const AM_MEDIA_TYPE& mt) override { return mt.majortype == MEDIATYPE_Audio ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE GetAllocator(IMemAllocator** a) override {
      HRESULT hr = default_get_allocator(a);
      // Remembers the first allocator handed out, so that NotifyAllocator can later tell it from
      // one made elsewhere.
      if (SUCCEEDED(hr) && !own_) own_ = com_ptr_t<IMemAllocator>(*a);
      return hr;
    }
    HRESULT STDMETHODCALLTYPE NotifyAllocator(IMemAllocator* a, BOOL read_only) override {
      // Identity decides, not properties: with the flag set, an upstream pin that brings another
      // allocator is refused and has to settle for the one from GetAllocator.
      if (refuse_foreign && a != own_.get()) return E_FAIL;
      return g_t::input_pin_t::NotifyAllocator(a, read_only);
    }
    HRESULT receive(IMediaSample* s) override {
      owner_->received.push_back(s);
      // Holding a reference keeps the buffer from going back to its allocator, which is how the
      // stop test runs the allocator dry.
      if (owner_->keep) owner_->kept.push_back(com_ptr_t<IMediaSample>(s));
      BYTE* p = nullptr;
      s->GetPointer(&p);
      // The values are copied out, so checks do not depend on the buffer once the sample is
      // released. The length is in bytes, hence the division by 2.
      owner_->data.assign(reinterpret_cast<int16_t*>(p), reinterpret_cast<int16_t*>(p) + s->GetActualDataLength() / 2);
      // Only S_OK counts, because GetTime also has a success code for a sample that has a start
      // time but no stop time.
      owner_->times_set = s->GetTime(&owner_->start, &owner_->stop) == S_OK;
      owner_->sync_point = s->IsSyncPoint() == S_OK;
      return S_OK;
    }
    bool refuse_foreign = false;

   private:
    sink_t* owner_;
    com_ptr_t<IMemAllocator> own_;
  };
  sink_t() : g_t::base_filter_t(GUID_NULL, L"sink"), pin_(this) {}
  int pin_count() override { return 1; }
  g_t::base_pin_t* pin(int) override { return &pin_; }
  pin_t pin_;
  bool keep = false;
  std::vector<IMediaSample*> received;  // identities only
  std::vector<com_ptr_t<IMediaSample>> kept;
  std::vector<int16_t> data;
  bool times_set = false, sync_point = false;
  REFERENCE_TIME start = 0, stop = 0;
};

// Negates every sample; drops a buffer that starts with the drop marker.
class negate_t : public g_t::CTransInPlaceFilter {
 public:
  negate_t() : g_t::CTransInPlaceFilter(GUID_NULL, L"negate") {}
  HRESULT CheckInputType(const AM_MEDIA_TYPE* mt) override { return mt->majortype == MEDIATYPE_Audio ? S_OK : S_FALSE; }
  HRESULT Transform(IMediaSample* s) override {
    BYTE* p = nullptr;
    s->GetPointer(&p);
    auto* v = reinterpret_cast<int16_t*>(p);
    // S_FALSE asks the base to drop the sample without reporting an error upstream. The marker is
    // checked before anything is written, so a dropped buffer keeps its contents.
    if (v[0] == drop_marker) return S_FALSE;
    for (long i = 0; i < s->GetActualDataLength() / 2; ++i) v[i] = static_cast<int16_t>(-v[i]);
    return S_OK;
  }
};

// A copying transform: halves every sample into a new output sample; refuses the drop marker.
class halve_t : public g_t::CTransformFilter {
 public:
  halve_t() : g_t::CTransformFilter(GUID_NULL, L"halve") {}
  HRESULT CheckInputType(const AM_MEDIA_TYPE* mt) override { return mt->majortype == MEDIATYPE_Audio ? S_OK : S_FALSE; }
  HRESULT CheckTransform(const AM_MEDIA_TYPE* in, const AM_MEDIA_TYPE* out) override {
    // The halving keeps format and length, so input and output types must be identical.
    return g_t::same_media_type(*in, *out) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT GetMediaType(int position, g_t::media_type_t* mt) override {
    if (position != 0) return VFW_S_NO_MORE_ITEMS;
    *mt = audio_type();
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES*) override {
    // One buffer is enough here, since the sink in the copying test does not keep its samples and
    // each buffer is free again before the next delivery.
    ALLOCATOR_PROPERTIES want = {1, 4096, 1, 0}, got = {};
    return a->SetProperties(&want, &got);
  }
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    BYTE *src = nullptr, *dst = nullptr;
    in->GetPointer(&src);
    out->GetPointer(&dst);
    const auto* x = reinterpret_cast<const int16_t*>(src);
    if (x[0] == drop_marker) return S_FALSE;
    auto* y = reinterpret_cast<int16_t*>(dst);
    // Integer division rounds toward zero: 100 becomes 50 and 1100 becomes 550. Only the output is
    // written, so the source's buffer keeps its 100.
    for (long i = 0; i < in->GetActualDataLength() / 2; ++i) y[i] = static_cast<int16_t>(x[i] / 2);
    // The output sample does not take its length from the input by itself. Times and the sync
    // point are not set here either; the test expects the base to carry them over.
    out->SetActualDataLength(in->GetActualDataLength());
    return S_OK;
  }
};

TEST(copying_transform, delivers_new_samples_with_the_inputs_times_and_drops_what_it_refuses) {
  com_scope_t com;
  com_ptr_t<source_t> source;
  source.attach(new source_t());
  com_ptr_t<halve_t> filter;
  filter.attach(new halve_t());
  com_ptr_t<sink_t> sink;
  sink.attach(new sink_t());
  // The input side is connected first, because the filter's output offers no types until its input
  // has one.
  ASSERT_EQ(source->pin_.Connect(&filter->input(), nullptr), S_OK);
  ASSERT_EQ(filter->output().Connect(&sink->pin_, nullptr), S_OK);
  // Started from the sink upward, so that each receiver is already running when samples can reach
  // it.
  sink->Run(0);
  filter->Run(0);
  source->Run(0);
  ASSERT_EQ(source->deliver(100), S_OK);
  ASSERT_EQ(sink->received.size(), 1u);
  EXPECT_NE(sink->received[0], source->last_sample);
  EXPECT_EQ(source->last_buffer[0], 100);
  ASSERT_EQ(sink->data.size(), 1024u);
  EXPECT_EQ(sink->data[0], 50);
  EXPECT_EQ(sink->data[1000], 550);
  EXPECT_TRUE(sink->times_set);
  EXPECT_EQ(sink->start, 1000);
  EXPECT_EQ(sink->stop, 2000);
  EXPECT_TRUE(sink->sync_point);
  // Refused: nothing is delivered, not even the untouched output buffer.
  EXPECT_EQ(source->deliver(drop_marker), S_OK);
  // The count stays at 1 while the delivery above still returned S_OK: a dropped sample is no
  // error for the source.
  EXPECT_EQ(sink->received.size(), 1u);
  sink->Stop();
  filter->Stop();
  source->Stop();
}

// Builds source, negating filter and sink, connected and running, and stops them when it goes out
// of scope. `com` is declared first, so it is destroyed last, after the pointers to the filters.
struct chain_t {
  com_scope_t com;
  com_ptr_t<source_t> source;
  com_ptr_t<negate_t> filter;
  com_ptr_t<sink_t> sink;
  chain_t(bool read_only, bool refuse_foreign) {
    source.attach(new source_t());
    filter.attach(new negate_t());
    sink.attach(new sink_t());
    // Both switches must be set before Connect, since the allocators are negotiated while the pins
    // connect.
    source->pin_.read_only = read_only;
    sink->pin_.refuse_foreign = refuse_foreign;
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_EQ(source->pin_.Connect(&filter->input(), nullptr), S_OK);
    EXPECT_EQ(filter->output().Connect(&sink->pin_, nullptr), S_OK);
    EXPECT_EQ(sink->Run(0), S_OK);
    EXPECT_EQ(filter->Run(0), S_OK);
    EXPECT_EQ(source->Run(0), S_OK);
  }
  ~chain_t() {
    sink->Stop();
    filter->Stop();
    source->Stop();
    // Kept samples are let go while the filters they passed through still exist.
    sink->kept.clear();
  }
};

TEST(in_place_transform, changes_samples_where_they_lie_only_with_a_shared_writable_allocator) {
  struct row_t {
    const char* what;
    bool read_only, refuse_foreign, shared;
  } rows[] = {
      {"one writable allocator on both sides", false, false, true},
      {"read-only samples from upstream", true, false, false},
      {"downstream keeps an allocator of its own", false, true, false},
  };
  for (const row_t& r : rows) {
    // Every row gets a fresh chain, because the outcome of the allocator negotiation is fixed at
    // connection.
    chain_t c(r.read_only, r.refuse_foreign);
    EXPECT_EQ(c.filter->shares_allocator(), r.shared) << r.what;
    ASSERT_EQ(c.source->deliver(100), S_OK) << r.what;
    ASSERT_EQ(c.sink->received.size(), 1u) << r.what;
    // The same sample object at both ends means it was changed in place; a different one means the
    // filter made a copy.
    EXPECT_EQ(c.sink->received[0] == c.source->last_sample, r.shared) << r.what;
    // The sink sees the transformed samples either way; upstream's buffer changes only when shared.
    ASSERT_EQ(c.sink->data.size(), 1024u) << r.what;
    EXPECT_EQ(c.sink->data[0], -100) << r.what;
    // The last value sent is 100 + 1023 = 1123, so this also shows that the transform reached the
    // end of the buffer.
    EXPECT_EQ(c.sink->data[1023], -1123) << r.what;
    EXPECT_EQ(c.source->last_buffer[0], r.shared ? -100 : 100) << r.what;
    // A copy carries the times and flags along.
    EXPECT_TRUE(c.sink->times_set) << r.what;
    EXPECT_EQ(c.sink->start, 1000) << r.what;
    EXPECT_EQ(c.sink->stop, 2000) << r.what;
    EXPECT_TRUE(c.sink->sync_point) << r.what;
    // A sample the transform refuses goes no further.
    EXPECT_EQ(c.source->deliver(drop_marker), S_OK) << r.what;
    EXPECT_EQ(c.sink->received.size(), 1u) << r.what;
  }
}

struct deliverer_t {
  source_t* source;
  // Read this only after the thread has ended, since the thread writes it without a lock.
  HRESULT second = E_PENDING;
  static unsigned __stdcall run(void* self) {
    auto* d = static_cast<deliverer_t*>(self);
    d->source->deliver(1);
    d->second = d->source->deliver(2);
    return 0;
  }
};

// Stop runs on a thread of its own so that, should it hang, the test fails on a timeout instead of
// hanging too.
struct stopper_t {
  g_t::base_filter_t* filter;
  static unsigned __stdcall run(void* self) {
    static_cast<stopper_t*>(self)->filter->Stop();
    return 0;
  }
};

TEST(in_place_transform, stop_ends_a_streaming_thread_that_waits_for_an_output_buffer) {
  // Read-only samples are copied into the shared allocator's second buffer, which the sink then keeps:
  // the next copy waits for a buffer that never comes back.
  chain_t c(true, false);
  // Delivery 1: the source fills buffer A, the filter copies it to B, the sink keeps B and A
  // returns. Delivery 2: the source takes A again, and the filter finds no free buffer for its
  // copy.
  c.sink->keep = true;
  deliverer_t d{c.source.get()};
  HANDLE streaming = reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, &deliverer_t::run, &d, 0, nullptr));
  ::Sleep(200);  // let the second delivery reach its wait
  stopper_t s{c.filter.get()};
  HANDLE stopping = reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, &stopper_t::run, &s, 0, nullptr));
  EXPECT_EQ(::WaitForSingleObject(stopping, 5000), WAIT_OBJECT_0);
  // Stop has to wake the waiting thread as well as return itself. This wait also makes `d.second`
  // and the sink's list readable from the test thread.
  EXPECT_EQ(::WaitForSingleObject(streaming, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(FAILED(d.second));
  EXPECT_EQ(c.sink->received.size(), 1u);
  FILTER_STATE state;
  c.filter->GetState(0, &state);
  EXPECT_EQ(state, State_Stopped);
  ::CloseHandle(streaming);
  ::CloseHandle(stopping);
}

TEST(base_pin, a_connection_tries_only_a_full_type_and_refuses_when_no_type_fits) {
  com_scope_t com;
  com_ptr_t<source_t> source;
  source.attach(new source_t());
  com_ptr_t<negate_t> filter;
  filter.attach(new negate_t());
  g_t::media_type_t video = audio_type();
  video->majortype = MEDIATYPE_Video;
  // This type is complete apart from being video, so it is tried as it stands and the source's own
  // check refuses it.
  EXPECT_EQ(source->pin_.Connect(&filter->input(), &video.get()), VFW_E_TYPE_NOT_ACCEPTED);
  g_t::media_type_t partial;
  // Only the major type is set, so it acts as a filter on the types offered. The source's single
  // type is audio, nothing is left to try, and the error code differs from the one above.
  partial->majortype = MEDIATYPE_Video;
  EXPECT_EQ(source->pin_.Connect(&filter->input(), &partial.get()), VFW_E_NO_ACCEPTABLE_TYPES);
  EXPECT_FALSE(source->pin_.is_connected());
  EXPECT_FALSE(filter->input().is_connected());
  // The output pin has nothing to offer before its input is connected.
  com_ptr_t<IEnumMediaTypes> types;
  filter->output().EnumMediaTypes(types.put());
  AM_MEDIA_TYPE* mt = nullptr;
  EXPECT_NE(types->Next(1, &mt, nullptr), S_OK);
  partial->majortype = MEDIATYPE_Audio;
  // The same pins connect now, so the two refusals must have left no half-made connection behind.
  // The partial type is filled in by the source's offer.
  ASSERT_EQ(source->pin_.Connect(&filter->input(), &partial.get()), S_OK);
  EXPECT_TRUE(filter->input().is_connected());
  AM_MEDIA_TYPE agreed = {};
  filter->input().ConnectionMediaType(&agreed);
  EXPECT_TRUE(g_t::same_media_type(agreed, audio_type().get()));
  // ConnectionMediaType gives the caller a format block of its own, which has to be freed here.
  g_t::free_media_type(agreed);
  // Connecting an input pin to an input pin is refused.
  com_ptr_t<sink_t> sink;
  sink.attach(new sink_t());
  // The pin is still connected to the source at this point, yet the expected code reports the
  // wrong direction, not the existing connection.
  EXPECT_EQ(filter->input().Connect(&sink->pin_, nullptr), E_UNEXPECTED);
}

}  // namespace
