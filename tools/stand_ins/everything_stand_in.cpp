// Stands in for the Everything search tool's window-message interface: a hidden window of class
// "EVERYTHING_TASKBAR_NOTIFICATION" that takes queries by WM_COPYDATA (dwData 2) and answers each
// with a result list sent by WM_COPYDATA to the query's reply window, dwData = the query's id. Its
// answers are canned, not searched.
// Usage: everything_stand_in <config file> <log file>. The config file (UTF-8, read again for every
// query) holds tab-separated lines; an entry starts with "when<TAB>query text" and holds:
//   mode<TAB>reply                  answer at once, from inside the query's send (the default)
//   mode<TAB>late<TAB>ms            take the query, answer after ms
//   mode<TAB>hang<TAB>ms            stay inside the query's send for ms, then answer
//   mode<TAB>refuse                 answer the send with 0 and nothing else
//   mode<TAB>other_id               first answer an empty list with another id, then the real one
//   mode<TAB>after<TAB>text         answer once the query `text` has been answered
//   mode<TAB>malformed<TAB>form     a damaged list: short, count, wrapping_count, name_offset,
//                                   path_offset, unterminated
//   item<TAB>flags<TAB>path<TAB>name        one result (flags 1 folder, 2 volume)
//   items<TAB>n<TAB>flags<TAB>path<TAB>prefix   n results named prefix00000, prefix00001, ...
// A query without an entry gets an empty list. Every query is appended to the log file as a record
// u32 1, u32 size, then u32 dwData, u32 wParam (low 32 bits) and the query block; every answer sent
// as u32 2, u32 8, u32 dwData, u32 the send's result.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct item_t {
  uint32_t flags = 0;
  std::wstring path, name;
};

struct entry_t {
  std::wstring mode = L"reply";
  std::wstring arg;
  std::vector<item_t> items;
};

struct held_t {
  HWND reply_window;
  uint32_t id;
  std::wstring text;
};

std::wstring g_config, g_log;
HWND g_window;
std::set<std::wstring> g_answered;
std::vector<held_t> g_after;               // answers waiting for another query's answer
std::map<UINT_PTR, held_t> g_late;         // answers waiting for their timer
UINT_PTR g_next_timer = 1;

std::wstring widen(const std::string& s) {
  int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n, L'\0');
  if (n) ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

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

void put_u32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

void log_record(uint32_t kind, const std::string& bytes) {
  std::string record;
  put_u32(record, kind);
  put_u32(record, static_cast<uint32_t>(bytes.size()));
  record += bytes;
  HANDLE f = ::CreateFileW(g_log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           0, nullptr);
  DWORD n = 0;
  ::WriteFile(f, record.data(), static_cast<DWORD>(record.size()), &n, nullptr);
  ::CloseHandle(f);
}

std::vector<std::wstring> split_tabs(const std::wstring& line) {
  std::vector<std::wstring> fields;
  size_t at = 0;
  for (;;) {
    size_t end = line.find(L'\t', at);
    fields.push_back(line.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at));
    if (end == std::wstring::npos) return fields;
    at = end + 1;
  }
}

// The config file's entry for a query text.
entry_t entry_for(const std::wstring& text) {
  std::wstring all = widen(read_file(g_config));
  entry_t entry;
  bool inside = false;
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find(L'\n', at);
    if (end == std::wstring::npos) end = all.size();
    std::wstring line = all.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    std::vector<std::wstring> f = split_tabs(line);
    if (f[0] == L"when") {
      if (inside) break;
      inside = f.size() > 1 && f[1] == text;
    } else if (!inside) {
      continue;
    } else if (f[0] == L"mode" && f.size() > 1) {
      entry.mode = f[1];
      if (f.size() > 2) entry.arg = f[2];
    } else if (f[0] == L"item" && f.size() > 3) {
      entry.items.push_back({static_cast<uint32_t>(_wtoi(f[1].c_str())), f[2], f[3]});
    } else if (f[0] == L"items" && f.size() > 4) {
      int n = _wtoi(f[1].c_str());
      for (int i = 0; i < n; ++i) {
        wchar_t number[16];
        swprintf(number, 16, L"%05d", i);
        entry.items.push_back({static_cast<uint32_t>(_wtoi(f[2].c_str())), f[3], f[4] + number});
      }
    }
  }
  return entry;
}

void put_text(std::string& out, const std::wstring& text, bool terminated = true) {
  out.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  if (terminated) out.append(2, '\0');
}

// The result list: seven counts and offsets, twelve bytes per item (flags, name offset, path
// offset), then the texts.
std::string make_list(const std::vector<item_t>& items) {
  uint32_t folders = 0;
  for (const item_t& i : items) folders += (i.flags & 3) ? 1 : 0;
  uint32_t n = static_cast<uint32_t>(items.size());
  std::string out;
  for (uint32_t v : {folders, n - folders, n, folders, n - folders, n, 0u}) put_u32(out, v);
  std::string texts;
  size_t texts_at = 28 + 12 * items.size();
  for (const item_t& i : items) {
    put_u32(out, i.flags);
    put_u32(out, static_cast<uint32_t>(texts_at + texts.size()));
    put_text(texts, i.name);
    put_u32(out, static_cast<uint32_t>(texts_at + texts.size()));
    put_text(texts, i.path);
  }
  return out + texts;
}

std::string make_malformed(const std::wstring& form) {
  std::vector<item_t> one = {{0, L"C:\\x", L"file.txt"}};
  std::string list = make_list(one);
  auto set_u32 = [&](size_t offset, uint32_t v) { std::memcpy(&list[offset], &v, 4); };
  if (form == L"short") return list.substr(0, 20);
  if (form == L"count") set_u32(20, 1000);
  if (form == L"wrapping_count") set_u32(20, 0x15555556u);  // 12 x count wraps to 8 in 32 bits
  if (form == L"name_offset") set_u32(32, static_cast<uint32_t>(list.size() + 100));
  if (form == L"path_offset") set_u32(36, 0xFFFFFFF0u);
  if (form == L"unterminated") list.resize(list.size() - 2);  // the last text loses its NUL
  return list;
}

void send_list(HWND reply_window, uint32_t id, const std::string& list) {
  COPYDATASTRUCT data = {id, static_cast<DWORD>(list.size()), const_cast<char*>(list.data())};
  DWORD_PTR result = 0;
  LRESULT sent = ::SendMessageTimeoutW(reply_window, WM_COPYDATA, reinterpret_cast<WPARAM>(g_window),
                                       reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 5000, &result);
  std::string bytes;
  put_u32(bytes, id);
  put_u32(bytes, sent ? static_cast<uint32_t>(result) : 0xFFFFFFFFu);
  log_record(2, bytes);
}

void answer(const held_t& query);

// Answers held back for `text` go out once it has been answered.
void release_after(const std::wstring& text) {
  g_answered.insert(text);
  for (size_t i = 0; i < g_after.size();) {
    entry_t e = entry_for(g_after[i].text);
    if (g_answered.count(e.arg)) {
      held_t held = g_after[i];
      g_after.erase(g_after.begin() + static_cast<ptrdiff_t>(i));
      answer(held);
      i = 0;
    } else {
      ++i;
    }
  }
}

void answer(const held_t& query) {
  entry_t e = entry_for(query.text);
  if (e.mode == L"malformed") {
    send_list(query.reply_window, query.id, make_malformed(e.arg));
  } else {
    if (e.mode == L"other_id") send_list(query.reply_window, query.id + 1000, make_list({}));
    send_list(query.reply_window, query.id, make_list(e.items));
  }
  release_after(query.text);
}

LRESULT on_query(const COPYDATASTRUCT* data) {
  if (!data || data->dwData != 2 || data->cbData < 20) return FALSE;
  const auto* block = static_cast<const uint8_t*>(data->lpData);
  uint32_t window = 0, id = 0;
  std::memcpy(&window, block, 4);
  std::memcpy(&id, block + 4, 4);
  std::wstring text;
  for (size_t at = 20; at + 2 <= data->cbData; at += 2) {
    wchar_t c = static_cast<wchar_t>(block[at] | block[at + 1] << 8);
    if (!c) break;
    text += c;
  }
  held_t query = {reinterpret_cast<HWND>(static_cast<uintptr_t>(window)), id, text};
  entry_t e = entry_for(text);
  if (e.mode == L"refuse") return FALSE;
  if (e.mode == L"late") {
    UINT_PTR timer = g_next_timer++;
    g_late[timer] = query;
    ::SetTimer(g_window, timer, static_cast<UINT>(_wtoi(e.arg.c_str())), nullptr);
    return TRUE;
  }
  if (e.mode == L"after" && !g_answered.count(e.arg)) {
    g_after.push_back(query);
    return TRUE;
  }
  if (e.mode == L"hang") ::Sleep(static_cast<DWORD>(_wtoi(e.arg.c_str())));
  answer(query);
  return TRUE;
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (data) {
        std::string bytes;
        put_u32(bytes, static_cast<uint32_t>(data->dwData));
        put_u32(bytes, static_cast<uint32_t>(wparam));
        bytes.append(static_cast<const char*>(data->lpData), data->cbData);
        log_record(1, bytes);
      }
      return on_query(data);
    }
    case WM_TIMER: {
      ::KillTimer(window, wparam);
      auto late = g_late.find(wparam);
      if (late != g_late.end()) {
        held_t query = late->second;
        g_late.erase(late);
        answer(query);
      }
      return 0;
    }
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argc < 3) return 2;
  g_config = argv[1];
  g_log = argv[2];
  ::LocalFree(argv);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"EVERYTHING_TASKBAR_NOTIFICATION";
  ::RegisterClassW(&wc);
  g_window = ::CreateWindowW(L"EVERYTHING_TASKBAR_NOTIFICATION", L"", WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, nullptr,
                             nullptr, instance, nullptr);
  if (!g_window) return 1;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}
