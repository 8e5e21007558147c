// Guessing a byte stream's subtype from the registry's check-byte patterns, the convention by which file
// sources pick a parser: under "Media Type\{MEDIATYPE_Stream}" each subtype key holds strings of
// quadruples "offset,count,mask,value". The registry is written by other programs, so every string is
// read bounded and parsed without trusting its numbers. Any thread.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrovan {

// True when every quadruple of `pattern` matches `data`; an empty pattern matches anything.
bool check_bytes_match(std::wstring_view pattern, const uint8_t* data, size_t length);

// The GUID of the first subkey of `types` (in enumeration order) with a pattern string, other than its
// "Source Filter" value, that matches `data`. False when none matches.
bool detect_subtype(HKEY types, const uint8_t* data, size_t length, GUID* subtype);

// detect_subtype over HKEY_CLASSES_ROOT\Media Type\{E436EB83-524F-11CE-9F53-0020AF0BA770}.
bool detect_stream_subtype(const uint8_t* data, size_t length, GUID* subtype);

}  // namespace kestrovan
