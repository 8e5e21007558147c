// Building blocks of the state blobs the saver link sends: little-endian u32 fields and UTF-16
// texts in the forms their readers expect. Safe on any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/bytes.h"

namespace g_t {

// The form of "pin.bin", "ev_items.bin" and "viewer_bm.bin": version 1, count, then per text its
// byte count with the terminating NUL (2 x (characters + 1)) and the UTF-16 text with the NUL.
void append_path_list_blob(std::vector<uint8_t>& out, const std::vector<std::wstring>& paths);

// One "viewer_cm.bin" entry: its three texts in declaration order (each in the form of
// `append_text`: character count without the NUL, then the characters with the NUL), then its flag
// as 1 or 0.
// The blob itself is version 2, the entry count, then the entries.
void append_cursor_memory_entry(std::vector<uint8_t>& out, const std::wstring& text0, const std::wstring& text1,
                                const std::wstring& text2, bool flag);

constexpr uint32_t path_list_blob_version = 1;
constexpr uint32_t cursor_memory_blob_version = 2;
constexpr uint8_t playlist_blob_version = 3;  // a byte, unlike the other versions

}  // namespace g_t
