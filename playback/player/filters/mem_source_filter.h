// The memory source: a source filter whose one output pin "Output" offers an item's bytes as a byte
// stream through IAsyncReader, so that parsers and splitters connect to it as to a file source. Made and
// added to the graph on the graph's thread; the reader serves the parser's threads.
#pragma once
#include <windows.h>
#include <strmif.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "core/base/com_ptr.h"
#include "core/base/handles.h"
#include "playback/dshow/base_filter.h"
#include "playback/dshow/base_pin.h"

namespace kestrovan {

class MemSourceFilter;

// {FD2D2E86-D456-4876-9445-24D66C9840C8}
extern const CLSID CLSID_MemSourceFilter;

class MemOutputPin : public g_t::base_pin_t {
 public:
  explicit MemOutputPin(MemSourceFilter* filter);

  // An output pin that pushes nothing: no connection is received, no stream calls are taken, and
  // QueryAccept is not offered.
  HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE* mt) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EndOfStream() override { return E_UNEXPECTED; }
  HRESULT STDMETHODCALLTYPE BeginFlush() override { return E_UNEXPECTED; }
  HRESULT STDMETHODCALLTYPE EndFlush() override { return E_UNEXPECTED; }
  HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return E_UNEXPECTED; }

  HRESULT check_media_type(const AM_MEDIA_TYPE& mt) override { return S_OK; }
  HRESULT get_media_type(int position, g_t::media_type_t& mt) override;
  // A try counts only when the receiving pin asked this pin for IAsyncReader during it.
  void begin_attempt() override { reader_requested_ = false; }
  HRESULT complete_connect(IPin* peer) override;

  // The offered types: the detected subtype first when detection found one, then the empty subtype.
  void set_offered(const GUID* detected);
  int offered_count() const { return offered_count_; }

 protected:
  HRESULT query_interface(REFIID riid, void** out) override;

 private:
  MemSourceFilter* const owner_;
  g_t::media_type_t offered_[2];
  int offered_count_ = 1;
  std::atomic<bool> reader_requested_{false};
};

class MemAMAsyncReaderTimestampScaling : public IAMAsyncReaderTimestampScaling {
 public:
  explicit MemAMAsyncReaderTimestampScaling(MemSourceFilter* filter) : owner_(filter) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTimestampMode(BOOL* raw) override;
  HRESULT STDMETHODCALLTYPE SetTimestampMode(BOOL raw) override;

  // Non-zero: request times are byte offsets; zero: byte offsets × 10,000,000.
  bool raw() const { return raw_.load() != 0; }

 private:
  MemSourceFilter* const owner_;
  std::atomic<int32_t> raw_{0};
};

class MemAsyncReader : public IAsyncReader {
 public:
  explicit MemAsyncReader(MemSourceFilter* filter);
  ~MemAsyncReader();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                                             IMemAllocator** actual) override;
  HRESULT STDMETHODCALLTYPE Request(IMediaSample* sample, DWORD_PTR user) override;
  HRESULT STDMETHODCALLTYPE WaitForNext(DWORD timeout, IMediaSample** sample, DWORD_PTR* user) override;
  HRESULT STDMETHODCALLTYPE SyncReadAligned(IMediaSample* sample) override;
  HRESULT STDMETHODCALLTYPE SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
  HRESULT STDMETHODCALLTYPE Length(LONGLONG* total, LONGLONG* available) override;
  HRESULT STDMETHODCALLTYPE BeginFlush() override;
  HRESULT STDMETHODCALLTYPE EndFlush() override;

  void set_data(std::vector<uint8_t>&& bytes) { data_ = std::move(bytes); }
  const std::vector<uint8_t>& data() const { return data_; }

 private:
  struct request_t {
    IMediaSample* sample;  // one reference, held while queued
    DWORD_PTR user;
  };
  // A sample's times as byte positions; false without times or with a negative time.
  bool byte_range(IMediaSample* sample, int64_t* start, int64_t* stop);
  bool flushing() const;

  MemSourceFilter* const owner_;
  std::vector<uint8_t> data_;
  g_t::handle_t requests_;  // counts the queued requests
  g_t::handle_t flush_;     // manual reset: set from BeginFlush to EndFlush
  CRITICAL_SECTION queue_lock_;
  CRITICAL_SECTION wait_lock_;
  std::deque<request_t> queue_;
};

class MemSourceFilter : public g_t::base_filter_t {
 public:
  // The filter over `bytes` with its offered types from the registry's check-byte patterns; one
  // reference, owned by the caller.
  static g_t::com_ptr_t<MemSourceFilter> create(std::vector<uint8_t>&& bytes);

  int pin_count() override { return 1; }
  g_t::base_pin_t* pin(int index) override { return index == 0 ? &pin_ : nullptr; }

  MemOutputPin& output_pin() { return pin_; }
  MemAsyncReader& reader() { return reader_; }
  MemAMAsyncReaderTimestampScaling& scaling() { return scaling_; }

 private:
  MemSourceFilter();

  MemOutputPin pin_;
  MemAMAsyncReaderTimestampScaling scaling_;
  MemAsyncReader reader_;
};

}  // namespace kestrovan
