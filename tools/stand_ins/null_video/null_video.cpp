// A null video renderer that stands in for the Enhanced Video Renderer in test processes, registered
// for one sandbox's process only by an application manifest. It takes uncompressed video, keeps the
// last frame and shows nothing; its display control records the window and positions it is given (in
// "null_video.log" beside it) and hands the last frame out as the current image. Graph and streaming
// threads.
#include <windows.h>
#include <dshow.h>
#include <dvdmedia.h>
#include <evr.h>
#include <mfapi.h>
#include <mferror.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "playback/dshow/base_filter.h"
#include "playback/dshow/input_pin.h"
#include "playback/player/evr_ids.h"

namespace {

using g_t::com_ptr_t;

HMODULE this_module() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&this_module), &module);
  return module;
}

void log_line(const std::string& line) {
  wchar_t path[MAX_PATH];
  ::GetModuleFileNameW(this_module(), path, MAX_PATH);
  std::wstring log(path);
  log = log.substr(0, log.find_last_of(L'\\') + 1) + L"null_video.log";
  HANDLE f = ::CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0,
                           nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\r\n";
  DWORD n = 0;
  ::WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  ::CloseHandle(f);
}

// The bitmap header of a video type, or null.
const BITMAPINFOHEADER* bitmap_header(const AM_MEDIA_TYPE& mt) {
  if (mt.majortype != MEDIATYPE_Video || !mt.pbFormat) return nullptr;
  if (mt.formattype == FORMAT_VideoInfo && mt.cbFormat >= sizeof(VIDEOINFOHEADER))
    return &reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat)->bmiHeader;
  if (mt.formattype == FORMAT_VideoInfo2 && mt.cbFormat >= sizeof(VIDEOINFOHEADER2))
    return &reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat)->bmiHeader;
  return nullptr;
}

class null_video_t;

class null_video_pin_t : public g_t::input_pin_t {
 public:
  explicit null_video_pin_t(null_video_t* owner);
  HRESULT check_media_type(const AM_MEDIA_TYPE& mt) override { return bitmap_header(mt) ? S_OK : S_FALSE; }
  HRESULT receive(IMediaSample* sample) override;

 private:
  null_video_t* owner_;
};

class null_video_t : public g_t::base_filter_t, public IMFGetService, public IMFVideoDisplayControl {
 public:
  null_video_t() : base_filter_t(CLSID_EnhancedVideoRenderer, L"Enhanced Video Renderer"), pin_(this) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    return base_filter_t::QueryInterface(riid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return base_filter_t::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return base_filter_t::Release(); }

  int pin_count() override { return 1; }
  g_t::base_pin_t* pin(int index) override { return index == 0 ? &pin_ : nullptr; }

  // IMFGetService
  HRESULT STDMETHODCALLTYPE GetService(REFGUID service, REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (service != MR_VIDEO_RENDER_SERVICE) return MF_E_UNSUPPORTED_SERVICE;
    if (riid != IID_IMFVideoDisplayControl) return E_NOINTERFACE;
    *out = static_cast<IMFVideoDisplayControl*>(this);
    AddRef();
    return S_OK;
  }

  // IMFVideoDisplayControl
  HRESULT STDMETHODCALLTYPE GetNativeVideoSize(SIZE* native, SIZE* aspect) override {
    g_t::media_type_t mt = pin_.connection_type();
    const BITMAPINFOHEADER* h = bitmap_header(mt.get());
    if (!h) return MF_E_TRANSFORM_TYPE_NOT_SET;
    if (native) *native = {h->biWidth, h->biHeight < 0 ? -h->biHeight : h->biHeight};
    if (aspect) *aspect = {h->biWidth, h->biHeight < 0 ? -h->biHeight : h->biHeight};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIdealVideoSize(SIZE*, SIZE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetVideoPosition(const MFVideoNormalizedRect* src, const LPRECT dst) override {
    if (!src && !dst) return E_POINTER;
    char line[160];
    std::snprintf(line, sizeof line, "SetVideoPosition %s dst %ld %ld %ld %ld", src ? "src" : "-",
                  dst ? dst->left : 0L, dst ? dst->top : 0L, dst ? dst->right : 0L, dst ? dst->bottom : 0L);
    log_line(line);
    std::lock_guard<std::mutex> held(lock_);
    if (dst) destination_ = *dst;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetVideoPosition(MFVideoNormalizedRect* src, RECT* dst) override {
    std::lock_guard<std::mutex> held(lock_);
    if (src) *src = {0, 0, 1, 1};
    if (dst) *dst = destination_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetAspectRatioMode(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetAspectRatioMode(DWORD* mode) override {
    if (mode) *mode = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetVideoWindow(HWND window) override {
    log_line(window ? "SetVideoWindow" : "SetVideoWindow none");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetVideoWindow(HWND*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RepaintVideo() override {
    log_line("RepaintVideo");
    return S_OK;
  }
  // The last frame, as 32-bit RGB of the native size.
  HRESULT STDMETHODCALLTYPE GetCurrentImage(BITMAPINFOHEADER* header, BYTE** dib, DWORD* size, LONGLONG* time) override {
    if (!header || !dib || !size) return E_POINTER;
    std::lock_guard<std::mutex> held(lock_);
    if (frame_.empty() || header->biSize < sizeof(BITMAPINFOHEADER)) return MF_E_INVALIDREQUEST;
    *header = frame_header_;
    header->biBitCount = 32;
    header->biCompression = BI_RGB;
    const DWORD bytes = static_cast<DWORD>(frame_header_.biWidth) * static_cast<DWORD>(std::abs(frame_header_.biHeight)) * 4;
    header->biSizeImage = bytes;
    *dib = static_cast<BYTE*>(::CoTaskMemAlloc(bytes));
    if (!*dib) return E_OUTOFMEMORY;
    ::memset(*dib, 0, bytes);
    ::memcpy(*dib, frame_.data(), frame_.size() < bytes ? frame_.size() : bytes);
    *size = bytes;
    if (time) *time = 0;
    log_line("GetCurrentImage");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetBorderColor(COLORREF) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetBorderColor(COLORREF*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetRenderingPrefs(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRenderingPrefs(DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetFullscreen(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFullscreen(BOOL*) override { return E_NOTIMPL; }

  void keep_frame(IMediaSample* sample) {
    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data))) return;
    g_t::media_type_t mt = pin_.connection_type();
    const BITMAPINFOHEADER* h = bitmap_header(mt.get());
    std::lock_guard<std::mutex> held(lock_);
    if (h) frame_header_ = *h;
    frame_.assign(data, data + sample->GetActualDataLength());
  }

 protected:
  HRESULT query_interface(REFIID riid, void** out) override {
    if (riid == IID_IMFGetService) {
      *out = static_cast<IMFGetService*>(this);
    } else if (riid == IID_IMFVideoDisplayControl) {
      *out = static_cast<IMFVideoDisplayControl*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

 private:
  null_video_pin_t pin_;
  std::mutex lock_;
  RECT destination_ = {};
  BITMAPINFOHEADER frame_header_ = {};
  std::vector<BYTE> frame_;
};

null_video_pin_t::null_video_pin_t(null_video_t* owner) : input_pin_t(owner, L"EVR Input0"), owner_(owner) {}

HRESULT null_video_pin_t::receive(IMediaSample* sample) {
  owner_->keep_frame(sample);
  return S_OK;
}

class factory_t : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
    *out = this;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }   // static
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* filter = new null_video_t;
    const HRESULT hr = filter->QueryInterface(riid, out);
    filter->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

factory_t factory;

}  // namespace

extern "C" HRESULT __stdcall null_video_get_class_object(REFCLSID clsid, REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (clsid != CLSID_EnhancedVideoRenderer) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(riid, out);
}

extern "C" HRESULT __stdcall null_video_can_unload_now() { return S_FALSE; }
