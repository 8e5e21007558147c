// The plug-in host driven from a test as the main program drives it.
#include "tests/helpers/plugin_host_support.h"

#include "core/base/app_name.h"
#include "tests/support/process.h"

namespace g_t::test {

request_t& request_t::bytes(const void* p, size_t n) {
  data.append(static_cast<const char*>(p), n);
  return *this;
}
request_t& request_t::i32(int32_t v) { return bytes(&v, sizeof v); }
request_t& request_t::ansi(const std::string& text) {
  i32(static_cast<int32_t>(text.size() + 1));
  return bytes(text.c_str(), text.size() + 1);
}
request_t& request_t::wide(const std::wstring& text) {
  i32(static_cast<int32_t>(text.size() + 1));
  return bytes(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}
request_t& request_t::block(const std::string& d) {
  i32(static_cast<int32_t>(d.size()));
  return bytes(d.data(), d.size());
}

host_run_t::host_run_t(const char* label)
    : shared_box_(std::make_shared<sandbox_t>(label)), box(*shared_box_), io_event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

host_run_t::host_run_t(const host_run_t& neighbour)
    : shared_box_(neighbour.shared_box_), box(*shared_box_), io_event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

host_run_t::~host_run_t() {
  pipe_.reset();
  if (process_ && ::WaitForSingleObject(process_.get(), 10000) != WAIT_OBJECT_0) ::TerminateProcess(process_.get(), 99);
  if (process_) ::WaitForSingleObject(process_.get(), 5000);
  // The ZIP helper ends once the host's pipe is gone; give it the moment before the folder goes.
  wait_until(5000, [&] { return ::DeleteFileW((box.dir() + L"velkin_player_dot_net_host.exe").c_str()) ||
                                ::GetLastError() == ERROR_FILE_NOT_FOUND; });
}

void host_run_t::install_plugins(std::initializer_list<const wchar_t*> names) const {
  ::CreateDirectoryW((box.dir() + L"plugins").c_str(), nullptr);
  for (const wchar_t* name : names)
    ::CopyFileW((without_long_prefix(get_module_dir()) + name).c_str(), (box.dir() + L"plugins\\" + name).c_str(), FALSE);
}

void host_run_t::install_zip_helper(const std::string& control) const {
  box.install(L"velkin_player_dot_net_host.exe");
  if (!control.empty()) write_file_bytes(box.dir() + L"dot_net_host_control.txt", control);
}

std::string host_run_t::fixture(const char* name) const {
  std::wstring wide = widen(name);
  ::CopyFileW((without_long_prefix(get_module_dir()) + L"fixtures\\" + wide).c_str(), (box.dir() + wide).c_str(), FALSE);
  std::wstring path = box.dir() + wide;
  return std::string(path.begin(), path.end());  // the sandbox's paths are ASCII
}

std::string host_run_t::file(const char* name, const std::string& bytes) const {
  std::wstring path = box.dir() + widen(name);
  write_file_bytes(path, bytes);
  return std::string(path.begin(), path.end());
}

bool host_run_t::start(int mode, bool hold_mutex) {
  if (hold_mutex) app_mutex_.reset(::CreateMutexW(nullptr, TRUE, (L"Global\\" + box.app_name() + L"_mutex").c_str()));
  std::wstring exe = box.install(L"velkin_player_susie_host.exe");
  pipe_.reset(::CreateNamedPipeW((L"\\\\.\\pipe\\" + box.app_name() + L"_sandbox").c_str(),
                                 PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 255, 4 << 20, 4 << 20,
                                 1000, nullptr));
  if (!pipe_) return false;
  OVERLAPPED ov = {};
  ov.hEvent = io_event_.get();
  ::ResetEvent(ov.hEvent);
  BOOL connected = ::ConnectNamedPipe(pipe_.get(), &ov);
  DWORD err = connected ? ERROR_PIPE_CONNECTED : ::GetLastError();
  STARTUPINFOW si = {sizeof si};
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(mode);
  PROCESS_INFORMATION pi = {};
  std::wstring cmd = L"\"" + exe + L"\"";
  if (!::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP, nullptr, nullptr,
                        &si, &pi))
    return false;
  ::CloseHandle(pi.hThread);
  process_.reset(pi.hProcess);
  process_id_ = pi.dwProcessId;
  return g_t::test::finish_pipe_connect(pipe_.get(), &ov, err, process_.get(), connect_ms);
}

bool host_run_t::transfer(bool write, void* p, size_t n) {
  return pipe_ && g_t::test::pipe_transfer(pipe_.get(), io_event_.get(), write, p, n, transfer_ms);
}

bool host_run_t::write(const void* p, size_t n) { return transfer(true, const_cast<void*>(p), n); }
bool host_run_t::read(void* p, size_t n) { return transfer(false, p, n); }

bool host_run_t::read_counted(std::string& bytes) {
  int32_t n = 0;
  if (!read_i32(n) || n < 0) return false;
  bytes.assign(static_cast<size_t>(n), '\0');
  return read(bytes.data(), bytes.size());
}

void host_run_t::set_timeout(uint32_t ms) { send(request_t(12).i32(static_cast<int32_t>(ms))); }

void host_run_t::set_priority(const std::vector<std::wstring>& names) {
  request_t r(0);
  r.i32(static_cast<int32_t>(names.size()));
  for (const std::wstring& name : names) r.wide(name);
  send(r);
}

picture_reply_t host_run_t::get_picture(const std::string& name, const std::string& data) {
  picture_reply_t reply;
  if (!send(request_t(2).i32(0).ansi(name).block(data))) return reply;
  reply.ok = read_counted(reply.pixels) && read_counted(reply.info);
  return reply;
}

std::vector<std::wstring> host_run_t::get_exts(bool archives) {
  std::vector<std::wstring> exts;
  int32_t units = 0;
  if (!send(request_t(archives ? 9 : 10)) || !read_i32(units) || units < 1) return exts;
  std::wstring multi(static_cast<size_t>(units), L'\0');
  if (!read(multi.data(), multi.size() * sizeof(wchar_t)) || multi.back() != 0) return exts;
  for (size_t at = 0; at + 1 < multi.size();) {
    size_t end = multi.find(L'\0', at);
    exts.push_back(multi.substr(at, end - at));
    at = end + 1;
  }
  return exts;
}

bool host_run_t::ended(DWORD ms, DWORD* code) const {
  if (!process_ || ::WaitForSingleObject(process_.get(), ms) != WAIT_OBJECT_0) return false;
  if (code) ::GetExitCodeProcess(process_.get(), code);
  return true;
}

std::string host_run_t::plugin_log(const wchar_t* spi) const {
  return read_file_bytes(box.dir() + L"plugins\\" + spi + L".log");
}

std::string host_run_t::helper_log() const { return read_file_bytes(box.dir() + L"dot_net_host.log"); }

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace g_t::test
