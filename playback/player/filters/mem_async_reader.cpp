// The memory source's IAsyncReader: requests queued by the parser's threads and served from the bytes in
// memory. Request takes the queue lock; WaitForNext takes the wait lock (one waiter at a time) and then
// the queue lock; EndFlush takes both in that order.
#include <dshow.h>
#include <vfwmsgs.h>

#include <cstring>

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "playback/player/filters/mem_source_filter.h"

namespace kestrovan {

namespace {

constexpr int64_t units_per_byte = 10'000'000;

}  // namespace

MemAsyncReader::MemAsyncReader(MemSourceFilter* filter) : owner_(filter) {
  requests_.reset(::CreateSemaphoreW(nullptr, 0, 0x7FFFFFFF, nullptr));
  flush_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  TRACE(requests_ && flush_);
  ::InitializeCriticalSection(&queue_lock_);
  ::InitializeCriticalSection(&wait_lock_);
}

MemAsyncReader::~MemAsyncReader() {
  for (request_t& r : queue_) r.sample->Release();
  ::DeleteCriticalSection(&wait_lock_);
  ::DeleteCriticalSection(&queue_lock_);
}

HRESULT MemAsyncReader::QueryInterface(REFIID riid, void** out) { return owner_->output_pin().QueryInterface(riid, out); }
ULONG MemAsyncReader::AddRef() { return owner_->AddRef(); }
ULONG MemAsyncReader::Release() { return owner_->Release(); }

bool MemAsyncReader::flushing() const { return ::WaitForSingleObject(flush_.get(), 0) == WAIT_OBJECT_0; }

bool MemAsyncReader::byte_range(IMediaSample* sample, int64_t* start, int64_t* stop) {
  REFERENCE_TIME t0 = 0, t1 = 0;
  if (FAILED(sample->GetTime(&t0, &t1))) return false;
  // Negative times would become negative offsets into the copy.
  if (t0 < 0 || t1 < 0) return false;
  const bool raw = owner_->scaling().raw();
  *start = raw ? t0 : t0 / units_per_byte;
  *stop = raw ? t1 : t1 / units_per_byte;
  return true;
}

HRESULT MemAsyncReader::RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                                         IMemAllocator** actual) {
  if (!props || !actual) return E_POINTER;
  *actual = nullptr;
  g_t::com_ptr_t<IMemAllocator> allocator(preferred);
  if (!allocator) {
    const HRESULT hr = ::CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                                          allocator.put_void());
    if (FAILED(hr)) return hr;
  }
  ALLOCATOR_PROPERTIES want = *props;
  if (want.cBuffers == 0) want.cBuffers = 4;
  if (want.cbBuffer == 0) want.cbBuffer = 4096;
  if (want.cbAlign == 0) want.cbAlign = 1;
  ALLOCATOR_PROPERTIES got = {};
  const HRESULT hr = allocator->SetProperties(&want, &got);
  if (FAILED(hr)) return hr;
  *actual = allocator.detach();
  return S_OK;
}

HRESULT MemAsyncReader::Request(IMediaSample* sample, DWORD_PTR user) {
  if (!sample) return E_POINTER;
  REFERENCE_TIME t0 = 0, t1 = 0;
  if (FAILED(sample->GetTime(&t0, &t1))) return VFW_E_SAMPLE_TIME_NOT_SET;
  if (t0 < 0) return E_FAIL;
  const int64_t position = owner_->scaling().raw() ? t0 : t0 / units_per_byte;
  if (position >= static_cast<int64_t>(data_.size())) return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
  if (flushing()) return VFW_E_WRONG_STATE;
  g_t::lock_t held(&queue_lock_);
  sample->AddRef();
  queue_.push_back(request_t{sample, user});
  // Released under the queue lock, so that the count never exceeds the queue seen by a waiter.
  ::ReleaseSemaphore(requests_.get(), 1, nullptr);
  return S_OK;
}

HRESULT MemAsyncReader::WaitForNext(DWORD timeout, IMediaSample** sample, DWORD_PTR* user) {
  if (!sample || !user) return E_POINTER;
  *sample = nullptr;
  *user = 0;
  g_t::lock_t waiting(&wait_lock_);
  const HANDLE events[2] = {requests_.get(), flush_.get()};
  const DWORD woke = ::WaitForMultipleObjects(2, events, FALSE, timeout);
  const bool timed_out = woke != WAIT_OBJECT_0 && woke != WAIT_OBJECT_0 + 1;
  request_t taken = {};
  {
    g_t::lock_t held(&queue_lock_);
    if (!timed_out && !queue_.empty()) {
      taken = queue_.front();
      queue_.pop_front();
      // Woken by the flush: the request still counts in the semaphore, which must follow the queue.
      if (woke == WAIT_OBJECT_0 + 1) ::WaitForSingleObject(requests_.get(), 0);
    }
  }
  g_t::com_ptr_t<IMediaSample> own;
  own.attach(taken.sample);
  if (taken.sample) {
    *sample = taken.sample;
    *user = taken.user;
  }
  if (flushing() || timed_out || !taken.sample) {
    if (taken.sample) {
      REFERENCE_TIME t0 = 0, t1 = 0;
      taken.sample->GetTime(&t0, &t1);
      taken.sample->SetTime(&t0, &t0);
      taken.sample->SetActualDataLength(0);
    }
    return VFW_E_TIMEOUT;
  }
  return SyncReadAligned(taken.sample);
}

HRESULT MemAsyncReader::SyncReadAligned(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  int64_t start = 0, stop = 0;
  if (!byte_range(sample, &start, &stop)) return E_FAIL;
  const int64_t end = static_cast<int64_t>(data_.size());
  const bool cut = stop > end;
  if (cut) stop = end;
  if (stop <= start || sample->GetSize() < stop - start) return E_FAIL;
  BYTE* buffer = nullptr;
  if (FAILED(sample->GetPointer(&buffer)) || !buffer) return E_FAIL;
  std::memcpy(buffer, data_.data() + start, static_cast<size_t>(stop - start));
  if (cut) {
    const bool raw = owner_->scaling().raw();
    REFERENCE_TIME t0 = raw ? start : start * units_per_byte;
    REFERENCE_TIME t1 = raw ? stop : stop * units_per_byte;
    sample->SetTime(&t0, &t1);
  }
  sample->SetActualDataLength(static_cast<long>(stop - start));
  sample->SetSyncPoint(TRUE);
  return cut ? S_FALSE : S_OK;
}

HRESULT MemAsyncReader::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
  if (!buffer) return E_POINTER;
  // Positions lie in the first 4 GiB; a negative length would reach the copy as a huge one.
  if (position < 0 || position >= (int64_t(1) << 32) || length < 0) return E_FAIL;
  const int64_t end = static_cast<int64_t>(data_.size());
  if (position >= end) return E_FAIL;
  const int64_t n = length < end - position ? length : end - position;
  std::memcpy(buffer, data_.data() + position, static_cast<size_t>(n));
  return n < length ? S_FALSE : S_OK;
}

HRESULT MemAsyncReader::Length(LONGLONG* total, LONGLONG* available) {
  if (!total || !available) return E_POINTER;
  *total = *available = static_cast<LONGLONG>(data_.size());
  return S_OK;
}

HRESULT MemAsyncReader::BeginFlush() {
  if (flushing()) return S_FALSE;
  ::SetEvent(flush_.get());
  return S_OK;
}

HRESULT MemAsyncReader::EndFlush() {
  // Checked before the locks: a waiter without time-out holds the wait lock until a flush wakes it.
  if (!flushing()) return S_FALSE;
  g_t::lock_t waiting(&wait_lock_);
  g_t::lock_t held(&queue_lock_);
  if (!flushing()) return S_FALSE;
  ::ResetEvent(flush_.get());
  return S_OK;
}

}  // namespace kestrovan
