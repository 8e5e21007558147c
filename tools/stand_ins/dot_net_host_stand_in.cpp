// Stands in for the outside archive helper "velkin_player_dot_net_host.exe": connects to the
// plug-in host's pipe application name + "_dot_net_host" and serves list (1) and extract (2)
// requests for the stored members of real ZIP files. A control file "dot_net_host_control.txt"
// beside it, read at start and before each request, makes it misbehave: "minus_one" answers every
// listing with -1, "huge_count" and "negative_count" announce member counts no archive has,
// "cut_once" and "cut_extract_once" cut the next listing or extraction reply short and end
// (removing the control file first), "exit" ends before connecting.
// Each start is logged to "dot_net_host.log" with its command line.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/app_name.h"

namespace {

#pragma pack(push, 1)
// One listing record exactly as it crosses the pipe. Packing to one byte forbids padding, and with
// two-byte wchar_t the fields add up to 16 + 16 + 400 + 400 + 4 = 836 bytes, which the assertion
// below pins.
struct member_record_t {
  wchar_t method[8];
  uint32_t position, compsize, filesize, timestamp;
  wchar_t path[200];
  wchar_t filename[200];
  uint32_t crc;
};
#pragma pack(pop)
static_assert(sizeof(member_record_t) == 836, "");

std::wstring folder() { return g_t::without_long_prefix(g_t::get_module_dir()); }

void log_line(const std::wstring& text) {
  HANDLE f = ::CreateFileW((folder() + L"dot_net_host.log").c_str(), FILE_APPEND_DATA,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
  std::string line(text.begin(), text.end());  // ASCII fixtures only
  line += "\r\n";
  DWORD n = 0;
  ::WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &n, nullptr);
  ::CloseHandle(f);
}

// A file that cannot be opened gives the same empty string as an empty one, so a missing control
// file simply selects normal behaviour.
std::string read_file(const std::wstring& path) {
  std::string out;
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return out;
  char buffer[65536];
  DWORD n = 0;
  while (::ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n) out.append(buffer, n);
  ::CloseHandle(f);
  return out;
}

// A value that does not fit before the end of the data comes back as zero, so list_zip sees a
// failed signature when a directory entry is cut off.
template <class T>
T at(const std::string& data, size_t offset) {
  T v{};
  if (offset + sizeof v <= data.size()) std::memcpy(&v, data.data() + offset, sizeof v);
  return v;
}

struct zip_member_t {
  uint16_t method;
  uint32_t crc, compsize, size, timestamp, local_offset;
  std::string name;
};

// The central directory's file entries (folders left out); false when the file is no ZIP.
bool list_zip(const std::string& data, std::vector<zip_member_t>& out) {
  if (data.size() < 22) return false;
  // The end record takes 22 bytes plus a comment of up to 65535, so the search runs backwards over
  // that span only. For 100000 bytes it starts at 99978 and stops at 34443.
  size_t end = data.size() - 22;
  size_t lowest = data.size() > 22 + 65535 ? data.size() - 22 - 65535 : 0;
  for (;; --end) {
    if (at<uint32_t>(data, end) == 0x06054b50) break;
    // Tested after the signature, so the lowest offset is still examined and the unsigned index
    // never steps below zero.
    if (end == lowest) return false;
  }
  uint16_t count = at<uint16_t>(data, end + 10);
  size_t p = at<uint32_t>(data, end + 16);
  for (uint16_t i = 0; i < count; ++i) {
    if (at<uint32_t>(data, p) != 0x02014b50) return false;
    zip_member_t m;
    m.method = at<uint16_t>(data, p + 10);
    // The DOS date goes in the high half and the time in the low half: date 0x5821 and time 0x6000
    // give 0x58216000.
    m.timestamp = uint32_t(at<uint16_t>(data, p + 14)) << 16 | at<uint16_t>(data, p + 12);
    m.crc = at<uint32_t>(data, p + 16);
    m.compsize = at<uint32_t>(data, p + 20);
    m.size = at<uint32_t>(data, p + 24);
    uint16_t name_len = at<uint16_t>(data, p + 28), extra = at<uint16_t>(data, p + 30), comment = at<uint16_t>(data, p + 32);
    m.local_offset = at<uint32_t>(data, p + 42);
    if (p + 46 + name_len > data.size()) return false;
    m.name = data.substr(p + 46, name_len);
    if (!m.name.empty() && m.name.back() != '/') out.push_back(m);
    p += 46 + name_len + extra + comment;
  }
  return true;
}

// Cuts the text to units - 1 characters and always ends it with NUL. Going through unsigned char
// keeps a byte such as 0xE9 from being sign-extended to 0xFFE9.
void copy_text(wchar_t* field, size_t units, const std::string& text) {
  size_t n = 0;
  for (; n + 1 < units && n < text.size(); ++n) field[n] = static_cast<unsigned char>(text[n]);
  field[n] = 0;
}

// Splits the name at its last slash: "docs/a/b.txt" becomes path "docs\a\" and filename "b.txt",
// while a name without a slash gets an empty path. The local header offset becomes the position by
// which an extract request later picks the member.
member_record_t record_of(const zip_member_t& m) {
  member_record_t r = {};
  copy_text(r.method, 8, m.method == 0 ? "Stored" : m.method == 8 ? "Deflate" : "Other");
  r.position = m.local_offset;
  r.compsize = m.compsize;
  r.filesize = m.size;
  r.timestamp = m.timestamp;
  r.crc = m.crc;
  size_t slash = m.name.rfind('/');
  std::string dir = slash == std::string::npos ? "" : m.name.substr(0, slash + 1);
  for (char& c : dir)
    if (c == '/') c = '\\';
  copy_text(r.path, 200, dir);
  copy_text(r.filename, 200, slash == std::string::npos ? m.name : m.name.substr(slash + 1));
  return r;
}

// A pipe read may deliver fewer bytes than asked for, so it repeats until n bytes are in. A closed
// pipe gives false.
bool read_whole(HANDLE pipe, void* p, size_t n) {
  auto* b = static_cast<uint8_t*>(p);
  while (n) {
    DWORD got = 0;
    if (!::ReadFile(pipe, b, static_cast<DWORD>(n), &got, nullptr) || got == 0) return false;
    b += got;
    n -= got;
  }
  return true;
}

void write(HANDLE pipe, const void* p, size_t n) {
  DWORD put = 0;
  ::WriteFile(pipe, p, static_cast<DWORD>(n), &put, nullptr);
}

// The path arrives as a count of UTF-16 units followed by that many units. The limit is checked
// before the buffer is sized from the count.
bool read_path(HANDLE pipe, std::wstring& path) {
  int32_t units = 0;
  if (!read_whole(pipe, &units, 4) || units < 0 || units > 32768) return false;
  path.assign(static_cast<size_t>(units), L'\0');
  return read_whole(pipe, path.data(), path.size() * sizeof(wchar_t));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  log_line(L"start " + std::wstring(::GetCommandLineW()));
  std::wstring control_path = folder() + L"dot_net_host_control.txt";
  std::string control = read_file(control_path);
  // The whole content is compared, so a trailing newline in the control file would keep any mode
  // from matching.
  if (control == "exit") return 0;

  std::wstring name = g_t::make_pipe_name(L"_dot_net_host");
  HANDLE pipe = INVALID_HANDLE_VALUE;
  for (int i = 0; i < 100 && pipe == INVALID_HANDLE_VALUE; ++i) {
    pipe = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Another client can take the free instance after this wait, so the loop opens the pipe again
    // instead of relying on the wait's result.
    if (pipe == INVALID_HANDLE_VALUE) ::WaitNamedPipeW(name.c_str(), 100);
  }
  if (pipe == INVALID_HANDLE_VALUE) return 1;

  for (;;) {
    int32_t code = 0;
    std::wstring path;
    if (!read_whole(pipe, &code, 4) || !read_path(pipe, path)) return 0;
    control = read_file(control_path);
    std::string zip = read_file(path);
    std::vector<zip_member_t> members;
    bool listed = list_zip(zip, members);
    if (code == 1) {
      if (control == "minus_one" || control == "huge_count" || control == "negative_count" || !listed) {
        int32_t bad = control == "huge_count" ? 0x7FFFFFFF : control == "negative_count" ? -7 : -1;
        write(pipe, &bad, 4);
        continue;
      }
      std::vector<member_record_t> records;
      for (const zip_member_t& m : members) records.push_back(record_of(m));
      records.push_back(member_record_t{});  // the end record: an empty method
      // The count leaves out the end record: two members announce 2 but send three records, 2508
      // bytes.
      int32_t n = static_cast<int32_t>(members.size());
      write(pipe, &n, 4);
      // The control file goes first, so the next start reads no mode and answers normally. The
      // flush waits until the host has read the half record before exit closes the pipe.
      if (control == "cut_once") {
        ::DeleteFileW(control_path.c_str());
        write(pipe, records.data(), sizeof(member_record_t) / 2);
        ::FlushFileBuffers(pipe);
        return 0;
      }
      write(pipe, records.data(), records.size() * sizeof(member_record_t));
    } else if (code == 2) {
      int32_t position = 0;
      if (!read_whole(pipe, &position, 4)) return 0;
      // Stays -1, with no bytes after it, when no stored member has this position; an empty member
      // gives 0.
      int32_t size = -1;
      std::string bytes;
      for (const zip_member_t& m : members) {
        if (m.local_offset != static_cast<uint32_t>(position) || m.method != 0) continue;
        // Name and extra lengths come from the local header, whose extra field can differ from the
        // directory's. With offset 0, an 8-byte name and no extra field, the data starts at 38.
        size_t data_at = m.local_offset + 30 + at<uint16_t>(zip, m.local_offset + 26) + at<uint16_t>(zip, m.local_offset + 28);
        if (data_at + m.size > zip.size()) break;
        bytes = zip.substr(data_at, m.size);
        size = static_cast<int32_t>(bytes.size());
      }
      write(pipe, &size, 4);
      // The full size has already been announced, so for a 100-byte member the host is promised
      // 100 bytes and receives 50.
      if (control == "cut_extract_once") {
        ::DeleteFileW(control_path.c_str());
        write(pipe, bytes.data(), bytes.size() / 2);
        ::FlushFileBuffers(pipe);
        return 0;
      }
      write(pipe, bytes.data(), bytes.size());
    } else {
      return 0;
    }
  }
}
