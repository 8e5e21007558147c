// The memory source on its own: the reader's requests, flushes and synchronous reads, the output pin's
// connection rule, and the filter's COM answers; test thread (one waiter thread where a flush must wake
// it).
#include <gtest/gtest.h>

#include <dshow.h>
#include <process.h>

#include <cstring>
#include <vector>

#include "playback/dshow/base_pin.h"
#include "playback/player/filters/mem_source_filter.h"
#include "tests/playback/playback_test_support.h"

namespace {

using namespace playback_test;
using g_t::com_ptr_t;
using kestrovan::MemOutputPin;
using kestrovan::MemSourceFilter;

// Sample times count 100 ns, so a scaled position gives each byte one second: byte 4096 is time
// 40,960,000,000.
constexpr int64_t unit = 10'000'000;  // request times per byte when positions are scaled

// The values step by 7 modulo 256 (3, 10, 17 and so on) and repeat only after 256 bytes, so a copy
// from an offset that is wrong by less than that cannot match.
std::vector<uint8_t> pattern_bytes(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
  return v;
}

// A source of 10000 bytes, which is two blocks of 4096 and a rest of 1808. com is declared first
// so that COM is up before the interface pointers are made and goes down after they are released.
struct reader_fixture_t {
  com_scope_t com;
  com_ptr_t<MemSourceFilter> filter = MemSourceFilter::create(pattern_bytes(10000));
  com_ptr_t<IAsyncReader> reader;
  com_ptr_t<IMemAllocator> allocator;

  reader_fixture_t() {
    filter->output_pin().QueryInterface(IID_IAsyncReader, reader.put_void());
    // All-zero properties leave the choice of buffers to the reader; the first test below checks
    // what it chooses.
    ALLOCATOR_PROPERTIES zero = {};
    reader->RequestAllocator(nullptr, &zero, allocator.put());
    // An allocator hands out samples only while it is committed, so sample() depends on this.
    if (allocator) allocator->Commit();
  }
  ~reader_fixture_t() {
    if (allocator) allocator->Decommit();
  }
  // Start and stop name the byte range to read, in whichever scale the reader is set to. The
  // allocator has four buffers, so a test that keeps four samples must release one before it asks
  // for another.
  com_ptr_t<IMediaSample> sample(int64_t start, int64_t stop) {
    com_ptr_t<IMediaSample> s;
    allocator->GetBuffer(s.put(), nullptr, nullptr, 0);
    if (s) s->SetTime(&start, &stop);
    return s;
  }
  // True makes sample times plain byte positions, false makes them positions multiplied by unit.
  // Set it before a request, as it decides how the sample's times are read.
  void set_raw(bool raw) {
    com_ptr_t<IAMAsyncReaderTimestampScaling> scaling;
    filter->output_pin().QueryInterface(__uuidof(IAMAsyncReaderTimestampScaling), scaling.put_void());
    scaling->SetTimestampMode(raw);
  }
};

TEST(mem_reader, request_allocator_replaces_zero_properties_by_four_buffers_of_4096_bytes) {
  reader_fixture_t f;
  ASSERT_TRUE(f.allocator);
  ALLOCATOR_PROPERTIES got = {};
  f.allocator->GetProperties(&got);
  EXPECT_EQ(got.cBuffers, 4);
  EXPECT_EQ(got.cbBuffer, 4096);
  EXPECT_EQ(got.cbAlign, 1);
  LONGLONG total = 0, available = 0;
  // The item is wholly in memory, so everything is available from the start.
  EXPECT_EQ(f.reader->Length(&total, &available), S_OK);
  EXPECT_EQ(total, 10000);
  EXPECT_EQ(available, 10000);
}

// Requests in both timestamp modes: a whole block, the cut last block, and one past the end.
TEST(mem_reader, requests_give_whole_blocks_the_cut_last_block_and_refuse_the_end) {
  // For refused rows only the request column counts. Both of them expect the same code:
  // ERROR_HANDLE_EOF is 38, which as an HRESULT is 0x80070026, the number the last row spells out.
  struct row_t {
    const char* what;
    int64_t first, end;  // bytes asked for
    HRESULT request;     // Request's result
    HRESULT completed;   // WaitForNext's result
    int64_t got_end;     // the end the returned sample's times name
  } rows[] = {
      {"a block inside", 0, 4096, S_OK, S_OK, 4096},
      {"a block in the middle", 4096, 8192, S_OK, S_OK, 8192},
      {"the last block runs past the end", 8192, 12288, S_OK, S_FALSE, 10000},
      {"a block starting at the end", 10000, 14096, HRESULT_FROM_WIN32(ERROR_HANDLE_EOF), S_OK, 0},
      {"a block starting past the end", 12000, 16096, (HRESULT)0x80070026, S_OK, 0},
  };
  // Each mode gets its own source and reader, so nothing queued in one can show up in the other.
  for (bool raw : {false, true}) {
    reader_fixture_t f;
    f.set_raw(raw);
    const int64_t scale = raw ? 1 : unit;
    for (const row_t& r : rows) {
      SCOPED_TRACE(std::string(r.what) + (raw ? ", byte positions" : ", scaled positions"));
      com_ptr_t<IMediaSample> s = f.sample(r.first * scale, r.end * scale);
      ASSERT_TRUE(s);
      ASSERT_EQ(f.reader->Request(s.get(), 77), r.request);
      // A refused request is not queued, so there is nothing to wait for.
      if (FAILED(r.request)) continue;
      IMediaSample* done = nullptr;
      DWORD_PTR user = 0;
      // The block from 8192 to 12288 is cut at 10000: the request itself succeeds, and only the
      // completion reports S_FALSE, with 1808 bytes.
      EXPECT_EQ(f.reader->WaitForNext(1000, &done, &user), r.completed);
      // The same sample object comes back, still owned by s, together with the number given to
      // Request.
      EXPECT_EQ(done, s.get());
      EXPECT_EQ(user, 77u);
      REFERENCE_TIME t0 = 0, t1 = 0;
      s->GetTime(&t0, &t1);
      EXPECT_EQ(t0, r.first * scale);
      // The stop time is rewritten to the real end, in the scale of the request, so a parser can
      // tell a cut block from a whole one.
      EXPECT_EQ(t1, r.got_end * scale);
      EXPECT_EQ(s->GetActualDataLength(), r.got_end - r.first);
      EXPECT_EQ(s->IsSyncPoint(), S_OK);
      BYTE* p = nullptr;
      s->GetPointer(&p);
      const std::vector<uint8_t> want = pattern_bytes(10000);
      EXPECT_EQ(std::memcmp(p, want.data() + r.first, size_t(r.got_end - r.first)), 0);
    }
  }
}

// The four samples here stay held to the end and use up the allocator's four buffers.
TEST(mem_reader, samples_without_times_or_with_negative_times_are_refused) {
  reader_fixture_t f;
  com_ptr_t<IMediaSample> untimed;
  f.allocator->GetBuffer(untimed.put(), nullptr, nullptr, 0);
  // Two null pointers clear the times. Request names that cause in its result, while the
  // synchronous read gives a plain failure.
  untimed->SetTime(nullptr, nullptr);
  EXPECT_EQ(f.reader->Request(untimed.get(), 0), VFW_E_SAMPLE_TIME_NOT_SET);
  EXPECT_EQ(f.reader->SyncReadAligned(untimed.get()), E_FAIL);
  // Negative times would become negative offsets into the copy.
  com_ptr_t<IMediaSample> before = f.sample(-4096 * unit, 0);
  EXPECT_EQ(f.reader->Request(before.get(), 0), E_FAIL);
  EXPECT_EQ(f.reader->SyncReadAligned(before.get()), E_FAIL);
  // Starts at 0 but stops at byte -1, so the length is negative although the start is valid.
  com_ptr_t<IMediaSample> backwards = f.sample(0, -1 * unit);
  EXPECT_EQ(f.reader->SyncReadAligned(backwards.get()), E_FAIL);
  // A block larger than the sample's buffer.
  com_ptr_t<IMediaSample> large = f.sample(0, 5000 * unit);
  // 5000 bytes do exist in the item, so it is the sample's 4096-byte buffer alone that rules the
  // read out.
  EXPECT_EQ(f.reader->SyncReadAligned(large.get()), E_FAIL);
}

TEST(mem_reader, a_flush_refuses_requests_and_returns_queued_ones_empty_until_it_ends) {
  reader_fixture_t f;
  // Bytes 100 to 4196, a full block. The start is not 0, so the check below can tell a kept start
  // time from a cleared one.
  com_ptr_t<IMediaSample> queued = f.sample(100 * unit, 4196 * unit);
  ASSERT_EQ(f.reader->Request(queued.get(), 5), S_OK);
  EXPECT_EQ(f.reader->BeginFlush(), S_OK);
  // S_FALSE says that a flush was already under way; the flushes do not nest, and one EndFlush
  // below is enough.
  EXPECT_EQ(f.reader->BeginFlush(), S_FALSE);
  com_ptr_t<IMediaSample> refused = f.sample(0, 4096 * unit);
  EXPECT_EQ(f.reader->Request(refused.get(), 6), VFW_E_WRONG_STATE);
  IMediaSample* done = nullptr;
  DWORD_PTR user = 0;
  // During a flush the result is the time-out even when a sample is handed back, so a caller has
  // to look at the sample pointer to know whether it got one.
  EXPECT_EQ(f.reader->WaitForNext(0, &done, &user), VFW_E_TIMEOUT);
  EXPECT_EQ(done, queued.get());
  EXPECT_EQ(user, 5u);
  REFERENCE_TIME t0 = 0, t1 = 0;
  queued->GetTime(&t0, &t1);
  EXPECT_EQ(t0, 100 * unit);
  // An emptied sample keeps its start, and its stop is drawn back to it: no bytes, no duration.
  EXPECT_EQ(t1, t0);
  EXPECT_EQ(queued->GetActualDataLength(), 0);
  // Nothing left: still the time-out, with no sample.
  EXPECT_EQ(f.reader->WaitForNext(0, &done, &user), VFW_E_TIMEOUT);
  EXPECT_EQ(done, nullptr);

  EXPECT_EQ(f.reader->EndFlush(), S_OK);
  EXPECT_EQ(f.reader->EndFlush(), S_FALSE);
  // The sample refused during the flush still has its times and can be requested again as it is.
  ASSERT_EQ(f.reader->Request(refused.get(), 6), S_OK);
  EXPECT_EQ(f.reader->WaitForNext(1000, &done, &user), S_OK);
  EXPECT_EQ(done, refused.get());
  EXPECT_EQ(refused->GetActualDataLength(), 4096);
}

// Arguments and results of the waiting thread. The result and sample start with values the wait is
// not expected to leave, so the test can tell that WaitForNext wrote both.
struct waiter_t {
  IAsyncReader* reader;
  HRESULT result = E_PENDING;
  IMediaSample* sample = reinterpret_cast<IMediaSample*>(1);
  static unsigned __stdcall run(void* self) {
    auto* w = static_cast<waiter_t*>(self);
    DWORD_PTR user = 0;
    // Nothing has been requested and the wait has no time limit, so only a flush can end it.
    w->result = w->reader->WaitForNext(INFINITE, &w->sample, &user);
    return 0;
  }
};

TEST(mem_reader, a_flush_wakes_a_wait_without_time_out) {
  reader_fixture_t f;
  waiter_t waiter{f.reader.get()};
  // The thread works on waiter and on the reader, which belong to this function, so it must be
  // over before the function returns.
  HANDLE thread = reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, &waiter_t::run, &waiter, 0, nullptr));
  ASSERT_TRUE(thread);
  // Give the waiter time to block first (the flush wakes it either way; this makes the wake the case).
  ::Sleep(100);
  // Still running, so the thread has not come back from the wait by itself.
  EXPECT_EQ(::WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  // Ending a flush that never began answers at once, although the waiter holds the wait lock.
  EXPECT_EQ(f.reader->EndFlush(), S_FALSE);
  f.reader->BeginFlush();
  // The limit turns a wake that never comes into a failed test and not a hang.
  const DWORD ended = ::WaitForSingleObject(thread, 5000);
  EXPECT_EQ(ended, WAIT_OBJECT_0);
  // A thread that is still waiting is ended by force, since it would otherwise write into waiter
  // after this function has returned.
  if (ended != WAIT_OBJECT_0) {
    ::TerminateThread(thread, 1);
  } else {
    // Woken with an empty queue, the wait gives the same answer as a time-out: no sample.
    EXPECT_EQ(waiter.result, VFW_E_TIMEOUT);
    EXPECT_EQ(waiter.sample, nullptr);
  }
  ::CloseHandle(thread);
  // S_OK this time, because a flush had really begun.
  EXPECT_EQ(f.reader->EndFlush(), S_OK);
}

TEST(mem_reader, sync_read_copies_what_there_is_and_refuses_the_end_and_negative_lengths) {
  reader_fixture_t f;
  const std::vector<uint8_t> want = pattern_bytes(10000);
  // The row beyond 4 GiB has a position whose low 32 bits are 0; cut to 32 bits, it would read the
  // first byte and succeed.
  struct row_t {
    const char* what;
    LONGLONG position;
    LONG length;
    HRESULT result;
    LONG copied;
  } rows[] = {
      {"inside", 100, 500, S_OK, 500},
      {"the whole item", 0, 10000, S_OK, 10000},
      {"short at the end", 9990, 100, S_FALSE, 10},
      {"at the end", 10000, 1, E_FAIL, 0},
      {"past the end", 20000, 1, E_FAIL, 0},
      {"beyond 4 GiB", LONGLONG(1) << 32, 1, E_FAIL, 0},
      {"a negative position", -1, 10, E_FAIL, 0},
      {"a negative length", 0, -1, E_FAIL, 0},
  };
  for (const row_t& r : rows) {
    // One byte longer than the item, so the check behind the copied part has a byte to look at
    // even when all 10000 are read.
    std::vector<uint8_t> buffer(10001, 0xEE);
    EXPECT_EQ(f.reader->SyncRead(r.position, r.length, buffer.data()), r.result) << r.what;
    // Refused rows have positions outside the item or copy nothing, so no pointer into want is
    // formed for them.
    if (r.copied) {
      EXPECT_EQ(std::memcmp(buffer.data(), want.data() + r.position, size_t(r.copied)), 0) << r.what;
    }
    // The first byte behind the copy must be untouched: for the short read at 9990 that is
    // buffer[10], for a refused read buffer[0].
    EXPECT_EQ(buffer[size_t(r.copied)], 0xEE) << r.what;
  }
}

// A receiving pin of our base that takes byte streams and may or may not ask for the reader.
class stub_input_pin_t : public g_t::base_pin_t {
 public:
  stub_input_pin_t(g_t::base_filter_t* filter, bool asks) : g_t::base_pin_t(filter, L"In", PINDIR_INPUT), asks_(asks) {}
  // Only the major type is looked at, so each subtype the source offers gets as far as
  // complete_connect.
  HRESULT check_media_type(const AM_MEDIA_TYPE& mt) override {
    return mt.majortype == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  // The interface is released again at once; the asking is what counts. The result is S_OK either
  // way, so a refusal in the test comes from the output pin and not from this one.
  HRESULT complete_connect(IPin* peer) override {
    if (asks_) {
      com_ptr_t<IAsyncReader> reader;
      peer->QueryInterface(IID_IAsyncReader, reader.put_void());
    }
    return S_OK;
  }
  int disconnects = 0;
  // Counts every call, including those that find nothing to disconnect, and then leaves the work
  // to the base.
  HRESULT STDMETHODCALLTYPE Disconnect() override {
    ++disconnects;
    return g_t::base_pin_t::Disconnect();
  }

 private:
  bool asks_;
};

// The least filter that can own the input pin. The pin is a plain member, so it lives exactly as
// long as the filter.
class stub_parser_t : public g_t::base_filter_t {
 public:
  explicit stub_parser_t(bool asks) : g_t::base_filter_t(GUID_NULL, L"stub parser"), pin_(this, asks) {}
  int pin_count() override { return 1; }
  g_t::base_pin_t* pin(int) override { return &pin_; }
  stub_input_pin_t pin_;
};

TEST(mem_output_pin, connects_only_to_a_pin_that_asks_for_the_reader) {
  com_scope_t com;
  // Real WAV bytes, so that the source has a type to detect and offer ahead of the general one.
  auto source = MemSourceFilter::create(test_tone_wav(0.1));
  MemOutputPin& out = source->output_pin();
  {
    com_ptr_t<stub_parser_t> never;
    never.attach(new stub_parser_t(false));
    EXPECT_EQ(out.Connect(&never->pin_, nullptr), VFW_E_NO_ACCEPTABLE_TYPES);
    // Each of the two offered types was tried, and the receiving pin let go again after each.
    EXPECT_EQ(never->pin_.disconnects, 2);
    EXPECT_FALSE(never->pin_.is_connected());
    EXPECT_FALSE(out.is_connected());
  }
  com_ptr_t<stub_parser_t> asks;
  asks.attach(new stub_parser_t(true));
  // The same pin class with the one difference that it asks, so the refusal above is due to the
  // missing question.
  ASSERT_EQ(out.Connect(&asks->pin_, nullptr), S_OK);
  AM_MEDIA_TYPE mt = {};
  ASSERT_EQ(out.ConnectionMediaType(&mt), S_OK);
  EXPECT_EQ(mt.subtype, MEDIASUBTYPE_WAVE);  // the detected type comes first
  g_t::free_media_type(mt);
  EXPECT_EQ(out.Connect(&asks->pin_, nullptr), VFW_E_ALREADY_CONNECTED);
  // Pausing is enough to forbid a disconnect; the filter has to be stopped first.
  source->Pause();
  EXPECT_EQ(out.Disconnect(), VFW_E_NOT_STOPPED);
  source->Stop();
  EXPECT_EQ(out.Disconnect(), S_OK);
  EXPECT_EQ(out.Disconnect(), S_FALSE);
  // Disconnecting the output pin leaves the peer's side as it was. It is freed here so that the
  // running state is the only reason for the refusal below.
  asks->pin_.Disconnect();
  source->Run(0);
  EXPECT_EQ(out.Connect(&asks->pin_, nullptr), VFW_E_NOT_STOPPED);
  source->Stop();
  EXPECT_EQ(out.Connect(nullptr, nullptr), E_POINTER);
}

TEST(mem_source_filter, answers_as_a_pull_source_with_one_output_pin) {
  com_scope_t com;
  auto source = MemSourceFilter::create(test_tone_wav(0.1));
  CLSID clsid;
  source->GetClassID(&clsid);
  EXPECT_EQ(clsid, kestrovan::CLSID_MemSourceFilter);
  com_ptr_t<IPin> pin;
  EXPECT_EQ(source->FindPin(L"Output", pin.put()), S_OK);
  EXPECT_EQ(source->FindPin(L"Input", pin.put()), VFW_E_NOT_FOUND);
  MemOutputPin& out = source->output_pin();
  PIN_INFO info = {};
  out.QueryPinInfo(&info);
  EXPECT_EQ(info.dir, PINDIR_OUTPUT);
  EXPECT_STREQ(info.achName, L"Output");
  EXPECT_EQ(info.pFilter, static_cast<IBaseFilter*>(source.get()));
  // QueryPinInfo hands out a reference to the filter, which the caller has to give back.
  info.pFilter->Release();
  LPWSTR id = nullptr;
  out.QueryId(&id);
  EXPECT_STREQ(id, L"Output");
  ::CoTaskMemFree(id);
  AM_MEDIA_TYPE mt = {};
  // Types are not judged through QueryAccept. The calls after it are ones that an output pin
  // doesn't take, and each is refused without a change of state.
  EXPECT_EQ(out.QueryAccept(&mt), E_NOTIMPL);
  EXPECT_EQ(out.ReceiveConnection(&out, &mt), E_UNEXPECTED);
  EXPECT_EQ(out.EndOfStream(), E_UNEXPECTED);
  EXPECT_EQ(out.BeginFlush(), E_UNEXPECTED);
  EXPECT_EQ(out.EndFlush(), E_UNEXPECTED);
  EXPECT_EQ(out.NewSegment(0, 0, 1.0), E_UNEXPECTED);
  com_ptr_t<IPin> peer;
  EXPECT_EQ(out.ConnectedTo(peer.put()), VFW_E_NOT_CONNECTED);
  EXPECT_EQ(out.ConnectionMediaType(&mt), VFW_E_NOT_CONNECTED);

  // The timestamp mode lives in the scaling object.
  com_ptr_t<IAMAsyncReaderTimestampScaling> scaling;
  ASSERT_EQ(out.QueryInterface(__uuidof(IAMAsyncReaderTimestampScaling), scaling.put_void()), S_OK);
  // Starts as the opposite of the expected answer, so the check fails if the getter writes
  // nothing.
  BOOL raw = TRUE;
  scaling->GetTimestampMode(&raw);
  EXPECT_FALSE(raw);
  scaling->SetTimestampMode(TRUE);
  scaling->GetTimestampMode(&raw);
  EXPECT_TRUE(raw);

  // The graph's name is kept to 127 characters; leaving the graph clears it.
  com_ptr_t<IGraphBuilder> graph;
  ::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.put_void());
  // achName has room for 128 characters, terminator included, so a name of 200 must come back cut
  // to 127.
  const std::wstring long_name(200, L'n');
  source->JoinFilterGraph(graph.get(), long_name.c_str());
  FILTER_INFO fi = {};
  source->QueryFilterInfo(&fi);
  EXPECT_EQ(std::wstring(fi.achName), long_name.substr(0, 127));
  EXPECT_EQ(fi.pGraph, graph.get());
  // QueryFilterInfo adds a reference to the graph. It is returned before fi is filled a second
  // time, which overwrites the pointer.
  if (fi.pGraph) fi.pGraph->Release();
  source->JoinFilterGraph(nullptr, nullptr);
  source->QueryFilterInfo(&fi);
  EXPECT_STREQ(fi.achName, L"");
  EXPECT_EQ(fi.pGraph, nullptr);
}

TEST(mem_source_filter, enumerators_walk_the_pin_and_the_offered_types) {
  com_scope_t com;
  auto source = MemSourceFilter::create(test_tone_wav(0.1));
  com_ptr_t<IEnumPins> pins;
  source->EnumPins(pins.put());
  IPin* got[2] = {};
  // Without a place for the count a caller couldn't tell how many of two pins it got, so this is
  // refused. The enumerator does not move: the next call still delivers the pin.
  EXPECT_EQ(pins->Next(2, got, nullptr), E_INVALIDARG);
  ULONG n = 0;
  EXPECT_EQ(pins->Next(2, got, &n), S_FALSE);
  EXPECT_EQ(n, 1u);
  got[0]->Release();
  pins->Reset();
  // Only one pin is left to skip, so a step of two falls short.
  EXPECT_EQ(pins->Skip(2), S_FALSE);

  com_ptr_t<IEnumMediaTypes> types;
  source->output_pin().EnumMediaTypes(types.put());
  // Steps over the detected type, which leaves one of the two offered types ahead.
  EXPECT_EQ(types->Skip(1), S_OK);
  com_ptr_t<IEnumMediaTypes> copy;
  types->Clone(copy.put());
  AM_MEDIA_TYPE* mt[3] = {};
  EXPECT_EQ(copy->Next(3, mt, &n), S_FALSE);
  // Stops the test here if no type came, since mt[0] is read next.
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(mt[0]->subtype, GUID_NULL);  // the clone starts where the original stood: the second type
  // The enumerator allocates each type for its caller, structure and format block alike.
  g_t::delete_media_type(mt[0]);
  // As with the pins, asking for several without a count pointer is refused.
  EXPECT_EQ(types->Next(3, mt, nullptr), E_INVALIDARG);
}

}  // namespace
