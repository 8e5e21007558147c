// The texts of the stream menus. Any thread.
#include "player/pane/player_stream_names.h"

#include <windows.h>
#include <uuids.h>

#include <cwchar>

#include "ui/device/language.h"

namespace g_t {

namespace {

// The subtitle major type is not among the toolchain's media types.
constexpr GUID subtitle_type = {0xE487EB08, 0x6B26, 0x4BE9, {0x9D, 0xD3, 0x99, 0x34, 0x34, 0xD3, 0x13, 0xFD}};

}  // namespace

std::wstring stream_item_text(const player_source_stream_t& record) {
  std::wstring name(record.name, wcsnlen(record.name, 2048));
  // The system reads locale 0 as the user's own language; a stream without a language names none.
  if (record.locale == 0) return name.substr(0, 511);
  wchar_t language[512] = {};
  ::GetLocaleInfoW(record.locale, LOCALE_SENGLISHLANGUAGENAME, language, 512);
  if (language[0] == 0) return name.substr(0, 511);
  return (name + L"[" + language + L"]").substr(0, 511);
}

std::wstring stream_type_name(const player_source_stream_t& record) {
  const language_t* texts = language_t::inst();
  if (record.has_media_type) {
    if (record.majortype == MEDIATYPE_Video) return texts->get_text(L"ビデオソース");
    if (record.majortype == MEDIATYPE_Audio) return texts->get_text(L"オーディオソース");
    if (record.majortype == subtitle_type) return texts->get_text(L"字幕ソース");
  }
  wchar_t title[100];
  swprintf(title, 100, texts->get_text(L"グループ %d ソース"), static_cast<int>(record.group));
  return title;
}

}  // namespace g_t
