// The texts of the stream menus: a stream's item text (its name and the English name of its language)
// and the title of its group. Any thread.
#pragma once
#include <string>

#include "core/clients/player_protocol.h"

namespace g_t {

// "name[language]", or the name alone when the stream names no language (locale 0) or the locale has
// no language name.
std::wstring stream_item_text(const player_source_stream_t& record);
// The group's title from its first stream: video, audio or subtitle source, else "group n source".
std::wstring stream_type_name(const player_source_stream_t& record);

}  // namespace g_t
