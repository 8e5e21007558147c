// The shell thumbnail request: the item's thumbnail provider or image extractor, as a packed DIB.
// Request thread.
#include <shlobj.h>
#include <thumbcache.h>

#include "core/base/com_ptr.h"
#include "helpers/plugin_host/bitmap_to_dib.h"
#include "helpers/plugin_host/request_server.h"

namespace g_t {
namespace {

// Whether the bytes hold a whole item identifier list: items within the bytes, then a zero cb.
bool is_whole_idlist(const std::vector<uint8_t>& bytes) {
  size_t at = 0;
  for (;;) {
    if (at + 2 > bytes.size()) return false;
    uint16_t cb = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
    if (cb == 0) return true;
    if (cb < 2 || cb > bytes.size() - at) return false;
    at += cb;
  }
}

std::vector<uint8_t> dib_of(HBITMAP bitmap) {
  std::vector<uint8_t> dib = bitmap_to_dib(bitmap);
  ::DeleteObject(bitmap);
  return dib;
}

std::vector<uint8_t> make_thumb(HWND owner, PCIDLIST_ABSOLUTE idlist) {
  com_ptr_t<IShellFolder> parent;
  PCUITEMID_CHILD child = nullptr;
  if (FAILED(::SHBindToParent(idlist, IID_IShellFolder, parent.put_void(), &child)) || !parent) return {};
  com_ptr_t<IExtractImage> extractor;
  com_ptr_t<IThumbnailProvider> provider;
  parent->GetUIObjectOf(owner, 1, &child, __uuidof(IExtractImage), nullptr, extractor.put_void());
  parent->GetUIObjectOf(owner, 1, &child, __uuidof(IThumbnailProvider), nullptr, provider.put_void());
  std::vector<uint8_t> dib;
  if (provider) {
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    if (SUCCEEDED(provider->GetThumbnail(max_thumb_side, &bitmap, &alpha)) && bitmap) dib = dib_of(bitmap);
  }
  if (dib.empty() && extractor) {
    wchar_t location[2048];
    DWORD priority = 0x10000000;
    SIZE size = {max_thumb_side, max_thumb_side};
    DWORD flags = IEIFLAG_ASPECT | IEIFLAG_QUALITY | IEIFLAG_REFRESH;
    extractor->GetLocation(location, 2048, &priority, &size, 32, &flags);
    // The first extraction may hand back a quick, rough picture: the second is the real one.
    HBITMAP bitmap = nullptr;
    if (SUCCEEDED(extractor->Extract(&bitmap)) && bitmap) ::DeleteObject(bitmap);
    bitmap = nullptr;
    if (SUCCEEDED(extractor->Extract(&bitmap)) && bitmap) dib = dib_of(bitmap);
  }
  return dib;
}

}  // namespace

void serve_get_thumb_sf(host_t& host) {
  host.owner_window = host.pipe.read_window();
  bool whole = false;
  std::vector<uint8_t> idlist = host.pipe.read_block(whole);
  std::vector<uint8_t> dib;
  if (whole && is_whole_idlist(idlist)) dib = make_thumb(host.owner_window, reinterpret_cast<PCIDLIST_ABSOLUTE>(idlist.data()));
  if (dib.empty()) {
    host.pipe.write_i32(-1);
    return;
  }
  host.pipe.write_i32(static_cast<int32_t>(dib.size()));
  host.pipe.write(dib.data(), dib.size());
}

}  // namespace g_t
