// The process-wide list of shared fonts. UI thread.
#include "ui/device/font.h"

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

#include "core/base/trace.h"
#include "ui/device/language.h"
#include "ui/device/step.h"
#include "ui/device/ui_settings.h"

namespace g_t {

namespace {
// Not owned: the last holder of an entry deletes it and takes it out.
std::vector<font_impl_t*>& font_list() {
  static std::vector<font_impl_t*> list;
  return list;
}
}  // namespace

font_t::~font_t() { drop(); }

std::wstring font_t::default_face(const language_t* table) {
  std::wstring face = g_setting_font();
  if (face != L"default font") return face;
  const wchar_t* text = table->get_text(L"default font");
  // A text equal to the key or an empty one names no face, so both go on to the fallback below.
  if (wcscmp(text, L"default font") != 0 && *text) return text;
  return L"メイリオ";
}

void font_t::set(int height, int weight, const wchar_t* name) {
  TRACE_ENTER();
  // Copied before drop(), which may delete the entry whose name the caller passed in.
  std::wstring face = name ? std::wstring(name) : default_face(language_t::inst());
  drop();
  for (font_impl_t* f : font_list()) {
    // All three must match exactly. Heights compare with their sign, as CreateFont reads 12 as a
    // cell height and -12 as a character height.
    if (f->height == height && f->name == face && f->weight == weight) {
      ++f->ref_count;
      imp_ = f;
      return;
    }
  }
  font_impl_t* imp;
  // The count starts at 1 for this holder, so only the sharing path above adds to it.
  PROG_AS("imp = NEW font_impl_t();", imp = new font_impl_t());
  int h = height;
  const wchar_t* face_name = face.c_str();
  PROG_TRACE(imp->font = ::CreateFontW(h, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, FF_DONTCARE, face_name),
             "imp->font = ::CreateFont( h, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, "
             "CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, FF_DONTCARE, name )");
  imp->height = height;
  imp->name = std::move(face);
  imp->weight = weight;
  font_list().push_back(imp);
  imp_ = imp;
}

HFONT font_t::get() const {
  // The stock font belongs to the system and needs no deleting, so it never enters the list.
  return imp_ ? imp_->font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

size_t font_t::live_fonts() { return font_list().size(); }

void font_t::drop() {
  if (!imp_) return;
  font_impl_t* imp = std::exchange(imp_, nullptr);
  // With two holders the first drop takes the count from 2 to 1 and stops here; the second reaches
  // 0 and destroys the font. Any HFONT obtained from get() is invalid from then on, even if set()
  // at once asks for the same font again.
  if (--imp->ref_count > 0) return;
  auto& list = font_list();
  auto it = std::find(list.begin(), list.end(), imp);
  if (it != list.end()) list.erase(it);
  ::DeleteObject(imp->font);
  delete imp;
}

}  // namespace g_t
