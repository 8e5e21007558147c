// What the icon loader threads share: the owners' timer message, the bound shell folder and the small
// rules every kind applies.
#include "navigation/icon_thread.h"

#include <shlwapi.h>

#include "filesys/filesys_t.h"

namespace g_t {

// Gives the icon threads their shared helpers: the owner's timer handling, a one-entry cache of
// the bound shell folder, and two small lookups. A round calls start_round, then bind and overlay
// for its items, then end_round, which releases the folder. Both hooks are empty unless set.
std::function<void(const char* kind, const path_t& path)> icon_load_hook;
std::function<com_ptr_t<IShellFolder>(path_t& path, const ITEMIDLIST** child)> icon_bind_hook;

bool on_icon_timer_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != icon_timer_message) return false;
  if (lparam) {
    ::SetTimer(window, wparam, icon_timer_ms, nullptr);
  } else {
    ::KillTimer(window, wparam);
    ::InvalidateRect(window, nullptr, TRUE);
  }
  return true;
}

void icon_binding_t::start_round() {
  last_ = path_t();
  has_last_ = true;
  child_ = nullptr;
  overlay_.reset();
  overlay_asked_ = false;
  folder_ = icon_bind_hook ? icon_bind_hook(last_, &child_) : filesys_t::inst()->bind_parent_sf_real(&last_, &child_);
}

void icon_binding_t::end_round() {
  overlay_.reset();
  folder_.reset();
  has_last_ = false;
  overlay_asked_ = false;
}

IShellFolder* icon_binding_t::bind(path_t& path, const ITEMIDLIST** child) {
  // A failed bind is remembered too: the same path asked again gets null without another try. The
  // folder returned is borrowed and lasts until another path is bound or the round ends.
  if (!has_last_ || !path.is_same_idl(last_)) {
    overlay_.reset();
    overlay_asked_ = false;
    folder_.reset();
    child_ = nullptr;
    // Bound from the kept copy, so the child id stays valid as long as the folder.
    last_ = path;
    has_last_ = true;
    folder_ = icon_bind_hook ? icon_bind_hook(last_, &child_) : filesys_t::inst()->bind_parent_sf_real(&last_, &child_);
  }
  if (child) *child = child_;
  return folder_.get();
}

// One query per bound folder; a refusal is kept as null and not repeated.
IShellIconOverlay* icon_binding_t::overlay() {
  if (!overlay_asked_ && folder_) folder_->QueryInterface(IID_IShellIconOverlay, overlay_.put_void());
  overlay_asked_ = true;
  return overlay_.get();
}

int get_overlay_index(IShellIconOverlay* overlay, const ITEMIDLIST* child) {
  if (!overlay || !child) return 0;
  // Starts at zero, so a handler that succeeds without writing an index also gives 0.
  int index = OI_DEFAULT;
  if (FAILED(overlay->GetOverlayIndex(child, &index))) return 0;
  return index;
}

bool has_own_icon(const wchar_t* file_name) {
  // A name without an extension yields an empty string, which matches none of the three;
  // "Setup.EXE" matches, case being ignored.
  const wchar_t* ext = ::PathFindExtensionW(file_name);
  for (const wchar_t* own : {L".exe", L".lnk", L".ico"})
    if (::CompareStringOrdinal(ext, -1, own, -1, TRUE) == CSTR_EQUAL) return true;
  return false;
}

}  // namespace g_t
