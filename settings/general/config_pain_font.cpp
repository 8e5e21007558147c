// The font pane. UI thread.
#include "settings/general/config_pain_font.h"

#include <exception>

#include "settings/frame/main_windows.h"

namespace g_t {

namespace {

// Offers the installed font families in a drop-down list and stores the chosen name as the UI
// font. The constructor adds "default font", lets the system enumerate the families through
// add_family, then selects the stored face. `faces` mirrors the combo box entry for entry, so a
// selection index can be turned back into a name. A change of selection is stored and applied at
// once; a commit only stores.
constexpr int list_id = 1;

// The pane being filled and what failed meanwhile: rethrown once the system's enumeration has returned,
// since it must not unwind through the system's frames.
struct font_listing_t {
  config_pain_font_t* pane;
  std::exception_ptr failure;
};

int CALLBACK add_family(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM context) {
  auto* listing = reinterpret_cast<font_listing_t*>(context);
  config_pain_font_t* pane = listing->pane;
  try {
    const wchar_t* name = reinterpret_cast<const ENUMLOGFONTEXW*>(font)->elfFullName;
    if (config_pain_font_t::is_listed_face(pane->faces, name)) {
      // Both lists grow together here. The combo box has no CBS_SORT style, so its new entry gets
      // the same index as the one in `faces`.
      pane->faces.push_back(name);
      ::SendMessageW(pane->font_comb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    return 1;
  } catch (...) {
    listing->failure = std::current_exception();
    // Zero ends the enumeration, so no further family is added after a failure.
    return 0;
  }
}

}  // namespace

// The enumeration covers all character sets and can report one family several times, so a repeat
// is dropped here: after "Arial", neither "arial" nor "@Arial" is added.
bool config_pain_font_t::is_listed_face(const std::vector<std::wstring>& faces, const wchar_t* face) {
  return face[0] != L'@' && find_face(faces, face) < 0;
}

int config_pain_font_t::find_face(const std::vector<std::wstring>& faces, const std::wstring& name) {
  for (size_t i = 0; i < faces.size(); ++i)
    if (::lstrcmpiW(faces[i].c_str(), name.c_str()) == 0) return static_cast<int>(i);
  return -1;
}

config_pain_font_t::config_pain_font_t(main_window_base_t* mw, HWND settings_window)
    : config_pane_t(mw, settings_window, L"config_pain_font_t") {
  font_comb = create_control(L"COMBOBOX", L"", WS_VISIBLE | WS_CHILD | WS_BORDER | CBS_DROPDOWNLIST | WS_VSCROLL,
                             list_id, "font_comb = ::CreateWindowEx( 0, L\"COMBOBOX\", ... )");
  ::SendMessageW(font_comb, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  faces.push_back(L"default font");
  ::SendMessageW(font_comb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"default font"));
  HDC dc = ::GetDC(handle.get());
  LOGFONTW all = {};
  all.lfCharSet = DEFAULT_CHARSET;
  font_listing_t listing = {this, nullptr};
  ::EnumFontFamiliesExW(dc, &all, add_family, reinterpret_cast<LPARAM>(&listing), 0);
  ::ReleaseDC(handle.get(), dc);
  // Rethrown only after the device context has been released. A stored face that is not in the
  // list then gives -1, which leaves the combo box without a selection.
  if (listing.failure) std::rethrow_exception(listing.failure);
  ::SendMessageW(font_comb, CB_SETCURSEL, static_cast<WPARAM>(find_face(faces, pane_settings()->font)), 0);
}

// With nothing selected the index is negative and the result is null, so a commit leaves a stored
// face that is not listed as it was. The pointer leads into `faces` and holds only while that
// vector is unchanged.
const std::wstring* config_pain_font_t::chosen() const {
  LRESULT index = ::SendMessageW(font_comb, CB_GETCURSEL, 0, 0);
  if (index < 0 || index >= static_cast<LRESULT>(faces.size())) return nullptr;
  return &faces[index];
}

LRESULT config_pain_font_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      ::MoveWindow(font_comb, 16, 16, LOWORD(lparam) - 32, 24, TRUE);
      break;
    case WM_COMMAND:
      if (HIWORD(wparam) == CBN_SELCHANGE) {
        if (const std::wstring* face = chosen()) {
          pane_settings()->font = *face;
          main_windows_t::inst()->change_dpi();
        }
      }
      break;
    case pane_commit_message:
      if (const std::wstring* face = chosen()) pane_settings()->font = *face;
      return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
