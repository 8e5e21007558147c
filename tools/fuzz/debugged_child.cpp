// Programs under this process's debugger: the start and the event loop on the debugger thread; the
// waits, ends and memory readings on the runner thread.
#include "tools/fuzz/debugged_child.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <cwchar>

namespace g_t::fuzz {

namespace {

// Exit code of a program this harness ended.
constexpr DWORD killed_code = 0xF0220;

constexpr int start_attempts = 4;
constexpr DWORD start_retry_ms = 250;

// The module holding `address` and the address's offset in it; false when no module holds it.
bool module_at(HANDLE process, const void* address, std::wstring* name, uintptr_t* offset) {
  HMODULE modules[1024];
  DWORD bytes = 0;
  if (!::EnumProcessModules(process, modules, sizeof modules, &bytes)) return false;
  for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 1024; ++i) {
    MODULEINFO info = {};
    if (!::GetModuleInformation(process, modules[i], &info, sizeof info)) continue;
    auto* base = static_cast<const uint8_t*>(info.lpBaseOfDll);
    if (address < base || address >= base + info.SizeOfImage) continue;
    wchar_t text[MAX_PATH] = {};
    ::GetModuleBaseNameW(process, modules[i], text, MAX_PATH);
    *name = text;
    *offset = static_cast<uintptr_t>(static_cast<const uint8_t*>(address) - base);
    return true;
  }
  return false;
}

std::wstring module_offset_text(const std::wstring& name, uintptr_t offset) {
  wchar_t text[32];
  std::swprintf(text, 32, L"+0x%llx", static_cast<unsigned long long>(offset));
  return name + text;
}

}  // namespace

std::wstring thread_stack(HANDLE process, HANDLE thread) {
  CONTEXT context = {};
  context.ContextFlags = CONTEXT_CONTROL;
  if (!::GetThreadContext(thread, &context)) return L"";
#ifdef _WIN64
  const uintptr_t sp = context.Rsp, ip = context.Rip;
#else
  const uintptr_t sp = context.Esp, ip = context.Eip;
#endif
  std::wstring place;
  uintptr_t place_offset = 0;
  std::wstring text = module_at(process, reinterpret_cast<const void*>(ip), &place, &place_offset)
                          ? module_offset_text(place, place_offset) + L" |"
                          : L"? |";
  // Page by page: the stack may end (unmapped) within the reach.
  uintptr_t words[4096] = {};
  SIZE_T got = 0;
  constexpr size_t page = 4096;
  for (uintptr_t at = sp; got + page <= sizeof words;) {
    const uintptr_t piece = page - at % page;
    SIZE_T n = 0;
    char* into = reinterpret_cast<char*>(words) + got;
    if (!::ReadProcessMemory(process, reinterpret_cast<const void*>(at), into, piece, &n) || !n) break;
    got += n;
    at += n;
  }
  int shown = 0;
  for (size_t i = 0; i < got / sizeof(uintptr_t) && shown < 24; ++i) {
    std::wstring name;
    uintptr_t offset = 0;
    if (!module_at(process, reinterpret_cast<const void*>(words[i]), &name, &offset)) continue;
    // An exception's dispatch and the system's waits fill the top of the stack with these.
    if (!_wcsicmp(name.c_str(), L"ntdll.dll") || !_wcsicmp(name.c_str(), L"kernelbase.dll")) continue;
    text += L" " + module_offset_text(name, offset);
    ++shown;
  }
  return text;
}

namespace {

struct stack_reading_t {
  handle_t process, thread;  // duplicates of its own: the reading may outlive whoever asked for it
  bool suspend = false;
  std::wstring text;
  std::atomic<int> owners{2};
};

DWORD WINAPI stack_reading_main(void* param) {
  auto* r = static_cast<stack_reading_t*>(param);
  if (!r->suspend || ::SuspendThread(r->thread.get()) != DWORD(-1)) {
    r->text = thread_stack(r->process.get(), r->thread.get());
    if (r->suspend) ::ResumeThread(r->thread.get());
  }
  if (--r->owners == 0) delete r;
  return 0;
}

handle_t duplicate(HANDLE h) {
  HANDLE copy = nullptr;
  const HANDLE self = ::GetCurrentProcess();
  return handle_t(::DuplicateHandle(self, h, self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS) ? copy : nullptr);
}

}  // namespace

std::wstring stack_within(HANDLE process, HANDLE thread, bool suspend, DWORD ms) {
  auto* r = new stack_reading_t;
  r->process = duplicate(process);
  r->thread = duplicate(thread);
  r->suspend = suspend;
  handle_t reader(r->process && r->thread ? ::CreateThread(nullptr, 0, stack_reading_main, r, 0, nullptr) : nullptr);
  if (!reader) {
    delete r;
    return L"";
  }
  std::wstring text = ::WaitForSingleObject(reader.get(), ms) == WAIT_OBJECT_0 ? r->text : L"(no registers in time)";
  if (--r->owners == 0) delete r;
  return text;
}

namespace {

constexpr DWORD stack_wait_ms = 2000;

std::wstring stack_modules(HANDLE process, DWORD thread_id) {
  handle_t thread(::OpenThread(THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, thread_id));
  return thread ? stack_within(process, thread.get(), false, stack_wait_ms) : L"";
}

// Where a thread began (its start routine as module+offset): which of a program's threads it is, known
// without its registers.
std::wstring thread_start(HANDLE process, DWORD thread_id) {
  using query_t = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  static const auto query = reinterpret_cast<query_t>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
  constexpr int start_address_class = 9;  // ThreadQuerySetWin32StartAddress
  handle_t thread(::OpenThread(THREAD_QUERY_INFORMATION, FALSE, thread_id));
  void* start = nullptr;
  if (!query || !thread || query(thread.get(), start_address_class, &start, sizeof start, nullptr) != 0) return L"?";
  std::wstring name;
  uintptr_t offset = 0;
  return module_at(process, start, &name, &offset) ? module_offset_text(name, offset) : L"?";
}

}  // namespace

debugged_child_t::~debugged_child_t() {
  if (process_) {
    kill();
    wait(INFINITE);
  }
  if (thread_) ::WaitForSingleObject(thread_.get(), INFINITE);
}

bool debugged_child_t::start(const std::wstring& exe, WORD show) {
  exe_ = exe;
  show_ = show;
  started_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  thread_.reset(::CreateThread(nullptr, 0, debug_thread, this, 0, nullptr));
  if (!thread_) return false;
  ::WaitForSingleObject(started_.get(), INFINITE);
  return start_ok_;
}

DWORD WINAPI debugged_child_t::debug_thread(void* self) {
  static_cast<debugged_child_t*>(self)->debug_loop();
  return 0;
}

// Every program a session starts, and what those start in turn (a player's renderer outlives the
// player), ends with this process: otherwise one left running keeps the run's output open after the
// table, and whoever waits for that output waits forever.
static HANDLE children_job() {
  static HANDLE job = [] {
    HANDLE j = ::CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (j) ::SetInformationJobObject(j, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return j;
  }();
  return job;
}

// The thread that starts a program with DEBUG_ONLY_THIS_PROCESS is the one that must take its
// events; the program stands still while an event waits, so this loop never blocks on anything else.
void debugged_child_t::debug_loop() {
  STARTUPINFOW si = {sizeof si};
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = show_;
  PROCESS_INFORMATION pi = {};
  // A start that fails is the machine's, not the input's, which has not been sent yet: under load
  // Wine now and then fails to create a process. It is tried again a few times before the session
  // gives up, naming the system's error.
  for (int attempt = 0; attempt < start_attempts && !start_ok_; ++attempt) {
    if (attempt) ::Sleep(start_retry_ms);
    std::wstring cmd = L"\"" + exe_ + L"\"";
    start_ok_ = ::CreateProcessW(exe_.c_str(), cmd.data(), nullptr, nullptr, FALSE,
                                 DEBUG_ONLY_THIS_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &si, &pi) != 0;
    if (!start_ok_) start_error_ = ::GetLastError();
  }
  if (start_ok_) {
    ::AssignProcessToJobObject(children_job(), pi.hProcess);
    ::CloseHandle(pi.hThread);
    process_.reset(pi.hProcess);
    id_ = pi.dwProcessId;
  }
  ::SetEvent(started_.get());
  if (!start_ok_) return;
  for (;;) {
    DEBUG_EVENT ev;
    if (!::WaitForDebugEvent(&ev, INFINITE)) return;
    DWORD how = DBG_CONTINUE;
    switch (ev.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (ev.u.CreateProcessInfo.hFile) ::CloseHandle(ev.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (ev.u.LoadDll.hFile) ::CloseHandle(ev.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT: {
        const EXCEPTION_DEBUG_INFO& e = ev.u.Exception;
        DWORD code = e.ExceptionRecord.ExceptionCode;
        // The breakpoint of the start is the debugger's own; every other exception goes to the
        // program, and one that comes back unhandled is a crash.
        if (code != EXCEPTION_BREAKPOINT || !e.dwFirstChance) how = DBG_EXCEPTION_NOT_HANDLED;
        if (!e.dwFirstChance && !killed_) {
          uintptr_t offset = 0;
          if (module_at(process_.get(), e.ExceptionRecord.ExceptionAddress, &crash_module_, &offset))
            crash_place_ = module_offset_text(crash_module_, offset);
          const ULONG_PTR* info = e.ExceptionRecord.ExceptionInformation;
          wchar_t access[64] = L"";
          if (code == EXCEPTION_ACCESS_VIOLATION && e.ExceptionRecord.NumberParameters >= 2) {
            const wchar_t* how = info[0] == 0 ? L"reading" : info[0] == 1 ? L"writing" : L"running";
            std::swprintf(access, 64, L"%ls 0x%llx; ", how, static_cast<unsigned long long>(info[1]));
          }
          crash_stack_ = access + (L"thread begun at " + thread_start(process_.get(), ev.dwThreadId) + L"; ") +
                         stack_modules(process_.get(), ev.dwThreadId);
          crash_code_ = code;
          ::TerminateProcess(process_.get(), code);
        }
        break;
      }
      case EXIT_PROCESS_DEBUG_EVENT:
        ::ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, DBG_CONTINUE);
        return;
    }
    ::ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, how);
  }
}

bool debugged_child_t::wait(DWORD ms) const {
  return !process_ || ::WaitForSingleObject(process_.get(), ms) == WAIT_OBJECT_0;
}

void debugged_child_t::kill() {
  if (!process_ || wait(0)) return;
  killed_ = true;
  ::TerminateProcess(process_.get(), killed_code);
}

DWORD debugged_child_t::exit_code() const {
  DWORD code = STILL_ACTIVE;
  if (process_) ::GetExitCodeProcess(process_.get(), &code);
  return code;
}

bool debugged_child_t::wait_noting_peak(DWORD ms, size_t* peak) {
  for (ULONGLONG end = ::GetTickCount64() + ms;;) {
    const size_t now = peak_memory();
    if (now > *peak) *peak = now;
    if (wait(10)) return true;
    if (::GetTickCount64() > end) {
      hang_stacks_ = thread_stacks();
      kill();
      wait(INFINITE);
      return false;
    }
  }
}

std::wstring debugged_child_t::thread_stacks() const {
  std::wstring text;
  handle_t snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot || snapshot.get() == INVALID_HANDLE_VALUE) return text;
  THREADENTRY32 entry = {sizeof entry};
  for (BOOL more = ::Thread32First(snapshot.get(), &entry); more; more = ::Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID != id_) continue;
    handle_t thread(::OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE,
                                 entry.th32ThreadID));
    if (!thread) continue;
    wchar_t id[24];
    std::swprintf(id, 24, L"    thread %lx: ", entry.th32ThreadID);
    text += id + stack_within(process_.get(), thread.get(), true, stack_wait_ms) + L"\n";
  }
  return text;
}

size_t debugged_child_t::peak_memory() const {
  PROCESS_MEMORY_COUNTERS counters = {sizeof counters};
  if (!process_ || !::GetProcessMemoryInfo(process_.get(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
}

}  // namespace g_t::fuzz
