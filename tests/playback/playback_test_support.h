// Shared pieces of the playback tests: COM on the test thread, WAV files built from their documented
// layout, tones, and small walks over a filter graph. Test thread.
#pragma once
#include <windows.h>
#include <dshow.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/com_ptr.h"

namespace playback_test {

constexpr double pi = 3.14159265358979323846;

struct com_scope_t {
  com_scope_t() { ::CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
  ~com_scope_t() { ::CoUninitialize(); }
};

inline void put_le(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int b = 0; b < bytes; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
}

// A RIFF WAVE file of integer PCM: "fmt " with a 16-byte WAVEFORMAT body, then "data". Samples are
// interleaved and written in `bits` (8-bit ones as unsigned bytes).
inline std::vector<uint8_t> wav_file(uint32_t rate, uint16_t channels, uint16_t bits, const std::vector<int32_t>& samples) {
  const uint32_t width = bits / 8, data = static_cast<uint32_t>(samples.size()) * width;
  std::vector<uint8_t> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put_le(out, 36 + data, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put_le(out, 16, 4);
  put_le(out, 1, 2);
  put_le(out, channels, 2);
  put_le(out, rate, 4);
  put_le(out, rate * channels * width, 4);
  put_le(out, channels * width, 2);
  put_le(out, bits, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put_le(out, data, 4);
  for (int32_t s : samples) put_le(out, bits == 8 ? static_cast<uint32_t>(s + 128) : static_cast<uint32_t>(s), width);
  return out;
}

// Interleaved frames of a sine of `frequency` at `amplitude`, the same in every channel unless
// `right_sign` is -1 (then the right channel of a stereo tone is inverted).
inline std::vector<int32_t> tone(uint32_t rate, uint16_t channels, double seconds, double frequency, double amplitude,
                                 int right_sign = 1) {
  const size_t frames = static_cast<size_t>(seconds * rate);
  std::vector<int32_t> v(frames * channels);
  for (size_t k = 0; k < frames; ++k) {
    const int32_t x = static_cast<int32_t>(std::lround(amplitude * std::sin(2 * pi * frequency * double(k) / rate)));
    for (uint16_t c = 0; c < channels; ++c) v[k * channels + c] = (c == 1 ? right_sign : 1) * x;
  }
  return v;
}

// A 48 kHz 16-bit stereo WAV of a 1 kHz tone at a quarter of full scale.
inline std::vector<uint8_t> test_tone_wav(double seconds) {
  return wav_file(48000, 2, 16, tone(48000, 2, seconds, 1000.0, 8192.0));
}

inline std::wstring temp_file(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + std::to_wstring(::GetCurrentProcessId()) + L"_" + name;
}

inline bool write_file(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  const BOOL ok = ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  ::CloseHandle(f);
  return ok && n == bytes.size();
}

// The names of the graph's filters, for messages and membership checks.
inline std::vector<std::wstring> filter_names(IGraphBuilder* graph) {
  std::vector<std::wstring> names;
  g_t::com_ptr_t<IEnumFilters> e;
  if (FAILED(graph->EnumFilters(e.put()))) return names;
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) {
    FILTER_INFO info = {};
    f->QueryFilterInfo(&info);
    if (info.pGraph) info.pGraph->Release();
    names.push_back(info.achName);
    f->Release();
  }
  return names;
}

inline std::string joined(const std::vector<std::wstring>& names) {
  std::string s;
  for (const auto& n : names) s += std::string(n.begin(), n.end()) + "; ";
  return s;
}

// The filter's first pin of the direction.
inline g_t::com_ptr_t<IPin> first_pin(IBaseFilter* filter, PIN_DIRECTION direction) {
  g_t::com_ptr_t<IEnumPins> e;
  filter->EnumPins(e.put());
  IPin* p = nullptr;
  while (e && e->Next(1, &p, nullptr) == S_OK) {
    g_t::com_ptr_t<IPin> pin;
    pin.attach(p);
    PIN_DIRECTION d;
    if (SUCCEEDED(pin->QueryDirection(&d)) && d == direction) return pin;
  }
  return {};
}

inline bool is_connected(IPin* pin) {
  g_t::com_ptr_t<IPin> peer;
  return pin && SUCCEEDED(pin->ConnectedTo(peer.put()));
}

// Runs the graph until it reports completion or `ms` pass; the event code, or 0 on a time-out. The
// graph keeps running (its renderer may still be playing what it buffered).
inline long run_until_complete(IGraphBuilder* graph, long ms) {
  g_t::com_ptr_t<IMediaControl> control;
  g_t::com_ptr_t<IMediaEvent> events;
  graph->QueryInterface(IID_IMediaControl, control.put_void());
  graph->QueryInterface(IID_IMediaEvent, events.put_void());
  if (!control || !events || FAILED(control->Run())) return 0;
  long code = 0;
  if (events->WaitForCompletion(ms, &code) != S_OK) code = 0;
  return code;
}

inline void stop_graph(IGraphBuilder* graph) {
  g_t::com_ptr_t<IMediaControl> control;
  if (SUCCEEDED(graph->QueryInterface(IID_IMediaControl, control.put_void()))) control->Stop();
}

// A reference clock whose time the test sets; it lives on the test's stack.
class stub_clock_t : public IReferenceClock {
 public:
  std::atomic<REFERENCE_TIME> now{0};
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid != IID_IUnknown && riid != IID_IReferenceClock) return E_NOINTERFACE;
    *out = static_cast<IReferenceClock*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME* t) override {
    *t = now;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AdviseTime(REFERENCE_TIME, REFERENCE_TIME, HEVENT, DWORD_PTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AdvisePeriodic(REFERENCE_TIME, REFERENCE_TIME, HSEMAPHORE, DWORD_PTR*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD_PTR) override { return E_NOTIMPL; }

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace playback_test
