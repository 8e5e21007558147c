// The pin part of our DirectShow base: connection with media-type agreement, the connection's type and
// peer, pin information and the hooks a pin kind fills in. Connections change on the graph's thread
// under the filter lock while the filter is stopped; the peer and type are read from any thread.
#pragma once
#include <windows.h>
#include <strmif.h>

#include <string>

#include "core/base/com_ptr.h"
#include "playback/dshow/base_filter.h"
#include "playback/dshow/media_type.h"

namespace g_t {

class base_pin_t : public IPin {
 public:
  base_pin_t(base_filter_t* filter, const wchar_t* name, PIN_DIRECTION direction);
  virtual ~base_pin_t();
  base_pin_t(const base_pin_t&) = delete;
  base_pin_t& operator=(const base_pin_t&) = delete;

  // IUnknown: the pin lives as long as its filter, which counts the references.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IPin. Connect serves output pins and ReceiveConnection input pins; the other direction gets
  // E_UNEXPECTED, as do the stream calls (EndOfStream, BeginFlush, EndFlush) on an output pin.
  HRESULT STDMETHODCALLTYPE Connect(IPin* receive_pin, const AM_MEDIA_TYPE* mt) override;
  HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) override;
  HRESULT STDMETHODCALLTYPE Disconnect() override;
  HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** pin) override;
  HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE* mt) override;
  HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO* info) override;
  HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) override;
  HRESULT STDMETHODCALLTYPE QueryId(LPWSTR* id) override;
  HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE* mt) override;
  HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes** out) override;
  HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin** pins, ULONG* count) override;
  HRESULT STDMETHODCALLTYPE EndOfStream() override;
  HRESULT STDMETHODCALLTYPE BeginFlush() override;
  HRESULT STDMETHODCALLTYPE EndFlush() override;
  HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

  // S_OK when the pin takes the type.
  virtual HRESULT check_media_type(const AM_MEDIA_TYPE& mt) = 0;
  // The pin's preferred types in order: S_OK with `mt` filled, VFW_S_NO_MORE_ITEMS past the last.
  virtual HRESULT get_media_type(int position, media_type_t& mt);
  // Takes the agreed type as the connection's type.
  virtual HRESULT set_media_type(const AM_MEDIA_TYPE& mt);
  // Before any type is tried: the peer must be of the other direction.
  virtual HRESULT check_connect(IPin* peer);
  // Before each type an output pin tries on the receiving pin.
  virtual void begin_attempt() {}
  // After the peer took the type; a failure undoes the connection.
  virtual HRESULT complete_connect(IPin* peer) { return S_OK; }
  // When a connection ends or a connection attempt is given up.
  virtual void break_connect() {}
  // State hooks of the filter: Pause from stopped, Stop, Run.
  virtual HRESULT active() { return S_OK; }
  virtual HRESULT inactive() { return S_OK; }
  virtual HRESULT run(REFERENCE_TIME start) { return S_OK; }

  bool is_connected();
  com_ptr_t<IPin> peer();
  // A copy of the connection's type (empty when not connected).
  media_type_t connection_type();
  base_filter_t* filter() const { return filter_; }
  const wchar_t* name() const { return name_.c_str(); }
  PIN_DIRECTION direction() const { return direction_; }

 protected:
  // Interfaces of a derived pin beyond IUnknown and IPin.
  virtual HRESULT query_interface(REFIID riid, void** out) { return E_NOINTERFACE; }

  base_filter_t* const filter_;
  REFERENCE_TIME segment_start_ = 0;
  REFERENCE_TIME segment_stop_ = 0;
  double segment_rate_ = 1.0;

 private:
  HRESULT try_types(IPin* receive_pin, const AM_MEDIA_TYPE* partial, IEnumMediaTypes* types);
  HRESULT attempt_connection(IPin* receive_pin, const AM_MEDIA_TYPE& mt);
  void clear_connection();

  const std::wstring name_;
  const PIN_DIRECTION direction_;
  CRITICAL_SECTION peer_lock_;  // guards peer_ and type_ for readers on other threads
  com_ptr_t<IPin> peer_;
  media_type_t type_;
};

}  // namespace g_t
