// Shared GDI fonts: holders that ask for the same height, weight and face share one font. UI thread.
#pragma once
#include <windows.h>

#include <string>

namespace g_t {

class language_t;

struct font_impl_t {
  HFONT font = nullptr;
  int ref_count = 1;
  int height = 0;
  std::wstring name;
  int weight = 0;
};

class font_t {
 public:
  font_t() = default;
  ~font_t();
  font_t(const font_t&) = delete;
  font_t& operator=(const font_t&) = delete;

  // Refers to a font of that height (as CreateFont takes it), weight (0: the system's choice) and face;
  // without a face, the UI font of the settings, else the language's "default font", else Meiryo.
  void set(int height, int weight = 0, const wchar_t* name = nullptr);
  // The font, or the stock GUI font while none is set.
  HFONT get() const;

  // The face `set` uses when none is named: the setting `font`, unless it is "default font"; then the
  // text of `table` for "default font" when it names a face; else Meiryo.
  static std::wstring default_face(const language_t* table);
  // Number of distinct fonts alive in the process.
  static size_t live_fonts();

 private:
  void drop();
  font_impl_t* imp_ = nullptr;
};

}  // namespace g_t
