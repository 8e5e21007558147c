// The memory source's filter, output pin and timestamp-scaling object; the graph's thread.
#include "playback/player/filters/mem_source_filter.h"

#include <dshow.h>
#include <vfwmsgs.h>

#include "playback/player/filters/check_bytes.h"

namespace kestrovan {

// Builds a source filter over a block of memory and negotiates its single output pin with a
// parser. create inspects the bytes to choose the offered types, then hands them to the reader.
// Each connection attempt starts with a cleared flag, the peer's query for IAsyncReader sets it,
// and complete_connect turns the attempt down if it stayed clear, because data leaves this pin
// only when the peer pulls it.
const CLSID CLSID_MemSourceFilter = {0xfd2d2e86, 0xd456, 0x4876, {0x94, 0x45, 0x24, 0xd6, 0x6c, 0x98, 0x40, 0xc8}};

MemOutputPin::MemOutputPin(MemSourceFilter* filter)
    : g_t::base_pin_t(filter, L"Output", PINDIR_OUTPUT), owner_(filter) {
  for (g_t::media_type_t& t : offered_) {
    t->majortype = MEDIATYPE_Stream;
    t->bFixedSizeSamples = TRUE;
    t->bTemporalCompression = FALSE;
    t->lSampleSize = 1;
  }
}

// With a detected subtype, position 0 yields it, position 1 the general type, and position 2 ends
// the list. Without one, entry 0 becomes a copy of entry 1 and position 1 already ends the list.
void MemOutputPin::set_offered(const GUID* detected) {
  if (detected) {
    offered_[0]->subtype = *detected;
    offered_count_ = 2;
  } else {
    offered_[0] = offered_[1];
    offered_count_ = 1;
  }
}

HRESULT MemOutputPin::get_media_type(int position, g_t::media_type_t& mt) {
  if (position < 0) return E_INVALIDARG;
  if (position >= offered_count_) return VFW_S_NO_MORE_ITEMS;
  mt = offered_[position];
  return mt.ok() ? S_OK : E_OUTOFMEMORY;
}

HRESULT MemOutputPin::complete_connect(IPin*) { return reader_requested_ ? S_OK : VFW_E_NO_TRANSPORT; }

HRESULT MemOutputPin::query_interface(REFIID riid, void** out) {
  if (riid == IID_IAsyncReader) {
    reader_requested_ = true;
    *out = static_cast<IAsyncReader*>(&owner_->reader());
    AddRef();
    return S_OK;
  }
  if (riid == __uuidof(IAMAsyncReaderTimestampScaling)) {
    *out = static_cast<IAMAsyncReaderTimestampScaling*>(&owner_->scaling());
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT MemAMAsyncReaderTimestampScaling::QueryInterface(REFIID riid, void** out) {
  return owner_->output_pin().QueryInterface(riid, out);
}
ULONG MemAMAsyncReaderTimestampScaling::AddRef() { return owner_->AddRef(); }
ULONG MemAMAsyncReaderTimestampScaling::Release() { return owner_->Release(); }

HRESULT MemAMAsyncReaderTimestampScaling::GetTimestampMode(BOOL* raw) {
  if (!raw) return E_POINTER;
  *raw = raw_.load();
  return S_OK;
}

// The mode is read afresh at each conversion, so a change also affects requests already queued: a
// start time of 10,000,000 means byte 1 when scaled, but byte 10,000,000 when raw.
HRESULT MemAMAsyncReaderTimestampScaling::SetTimestampMode(BOOL raw) {
  raw_ = raw;
  return S_OK;
}

MemSourceFilter::MemSourceFilter()
    : g_t::base_filter_t(CLSID_MemSourceFilter, L"mem source filter"), pin_(this), scaling_(this), reader_(this) {}

g_t::com_ptr_t<MemSourceFilter> MemSourceFilter::create(std::vector<uint8_t>&& bytes) {
  g_t::com_ptr_t<MemSourceFilter> filter;
  filter.attach(new MemSourceFilter());
  GUID detected;
  // Detection has to precede the move below, which gives the bytes away to the reader.
  const bool found = detect_stream_subtype(bytes.data(), bytes.size(), &detected);
  filter->pin_.set_offered(found ? &detected : nullptr);
  filter->reader_.set_data(std::move(bytes));
  return filter;
}

}  // namespace kestrovan
