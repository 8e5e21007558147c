// UTF-16 settings files written and parsed by the tests themselves.
#include "tests/core/settings/settings_files.h"

namespace g_t::test {

// Decodes the bytes by hand, low byte first, and files each key=value line under the section
// header last seen; the writer below does the reverse. A key that occurs twice is listed twice in
// keys, while values holds its last text.
ini_contents_t parse_ini(const std::wstring& path) {
  ini_contents_t out;
  std::string bytes = read_file_bytes(path);
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return out;
  std::wstring text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    text.push_back(wchar_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
  std::wstring section;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(L"\r\n", pos);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(pos, end - pos);
    // May step past the end when the last line has no line break; the loop condition then ends the
    // parse.
    pos = end + 2;
    if (line.size() >= 2 && line.front() == L'[' && line.back() == L']') {
      section = line.substr(1, line.size() - 2);
    } else if (size_t eq = line.find(L'='); eq != std::wstring::npos) {
      std::wstring key = line.substr(0, eq);
      out.keys.push_back({section, key});
      out.values[{section, key}] = line.substr(eq + 1);
    }
  }
  return out;
}

void write_utf16(const std::wstring& path, const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) {
    if (c == L'\n') {
      // The explicit length 2 is needed: built from the bare literal, the string would stop at the
      // zero byte and lose half of the UTF-16 "\r".
      bytes += std::string("\r\0", 2);
    }
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char(c >> 8));
  }
  write_file_bytes(path, bytes);
}

}  // namespace g_t::test
