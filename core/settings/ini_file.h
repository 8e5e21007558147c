// One UTF-16 settings file read and written through the system's private-profile functions, with the
// changed-only write rule of the settings files. Called on the thread that reads or writes the settings.
#pragma once
#include <optional>
#include <string>

namespace g_t {

class ini_file_t {
 public:
  // Texts are read into buffers of this many characters: at most 511 characters come back.
  static constexpr int text_capacity = 512;

  explicit ini_file_t(std::wstring path) : path_(std::move(path)) {}
  const std::wstring& path() const { return path_; }

  bool exists() const;
  // A missing file is created (with its folder) holding only the byte-order mark, so that the system writes it as UTF-16
  // (it would write an ANSI file and lose every character outside the code page). Skipped when the
  // file cannot be created.
  void create_with_bom() const;

  int read_int(const wchar_t* section, const wchar_t* key, int fallback) const;
  std::wstring read_text(const wchar_t* section, const wchar_t* key, const wchar_t* fallback) const;
  // The stored text, or nothing when the key is missing. No fallback value can be mistaken for a
  // stored one: the key is asked for with two different fallbacks.
  std::optional<std::wstring> stored(const wchar_t* section, const wchar_t* key) const;
  bool has_key(const wchar_t* section, const wchar_t* key) const { return stored(section, key).has_value(); }

  void write_text(const wchar_t* section, const wchar_t* key, const wchar_t* value) const;
  void write_int(const wchar_t* section, const wchar_t* key, int value) const;
  void remove(const wchar_t* section, const wchar_t* key) const;

  // Changed-only rule: the key is written when it is missing or its stored value differs (texts exactly,
  // letter case counting; numbers as the system's integer reader reads them).
  void update_text(const wchar_t* section, const wchar_t* key, const std::wstring& value) const;
  void update_int(const wchar_t* section, const wchar_t* key, int value) const;

  // Writes the system's cached copy of the file out.
  void flush() const;

 private:
  std::wstring path_;
};

// `format` (one "%d") with `i`, for indexed keys such as "commands[%d]".
std::wstring indexed_key(const wchar_t* format, int i);
std::wstring indexed_key(const wchar_t* format, int i, int j);

}  // namespace g_t
