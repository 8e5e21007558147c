// The address-space walk, the thread list and the program's symbol table that names the threads.
#include "tests/viewer/address_walk.h"

#include <tlhelp32.h>
#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "core/base/handles.h"

namespace g_t::test {

namespace {

// Where Wine keeps its own thread data: the TEB's GdiTebBatch field.
#ifdef _WIN64
constexpr size_t gdi_teb_batch_offset = 0x2F0, gdi_teb_batch_size = 0x4E8;
#else
// Both sizes are whole numbers of pointers: 0x4E0 bytes make 312 four-byte values here, 0x4E8 make
// 157 eight-byte ones in a 64-bit build.
constexpr size_t gdi_teb_batch_offset = 0x1D4, gdi_teb_batch_size = 0x4E0;
#endif

// The system call fills this struct as raw bytes, so the order and width of the fields must stay
// as they are. Only teb is read.
struct basic_thread_information_t {
  LONG exit_status;
  void* teb;
  void* unique_process;
  void* unique_thread;
  ULONG_PTR affinity;
  LONG priority;
  LONG base_priority;
};
using query_thread_t = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);

// Going through ReadProcessMemory makes an unmapped address a plain false instead of an access
// violation, which matters for stacks of threads that may end at any moment. A partial read counts
// as failure too.
bool read_memory(uintptr_t address, void* out, size_t size) {
  SIZE_T done = 0;
  return ::ReadProcessMemory(::GetCurrentProcess(), reinterpret_cast<const void*>(address), out, size, &done) &&
         done == size;
}

// The function symbols of the program's own file (its COFF symbol table), to name code addresses.
class symbols_t {
 public:
  // Reads the file from disk because the loader maps sections, and the COFF symbol table lies
  // outside them. An early return leaves the tables filled so far: without code ranges in_code
  // refuses every address, and without entries name_of answers "?".
  symbols_t() {
    wchar_t path[MAX_PATH];
    if (!::GetModuleFileNameW(nullptr, path, MAX_PATH)) return;
    handle_t file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file || file.get() == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file.get(), &size)) return;
    std::vector<char> bytes(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got != bytes.size())
      return;
    const char* data = bytes.data();
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(data);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(data + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    const int section_count = nt->FileHeader.NumberOfSections;
    image_ = reinterpret_cast<uintptr_t>(::GetModuleHandleW(nullptr));
    // The ranges are kept relative to the image base and half-open. They are filled before the
    // symbol table is looked at, so in_code works for a stripped program as well.
    for (int i = 0; i < section_count; ++i)
      if (sections[i].Characteristics & IMAGE_SCN_CNT_CODE)
        code_.push_back({sections[i].VirtualAddress, sections[i].VirtualAddress + sections[i].Misc.VirtualSize});
    const size_t table = nt->FileHeader.PointerToSymbolTable;
    const size_t count = nt->FileHeader.NumberOfSymbols;
    // A stripped program has a zero offset here. The second test keeps the loop below from running
    // past the bytes read.
    if (!table || table + count * IMAGE_SIZEOF_SYMBOL > bytes.size()) return;
    // The string table follows the last symbol directly. Name offsets count from its very start,
    // its own size field included, so they are added without correction.
    const char* strings = data + table + count * IMAGE_SIZEOF_SYMBOL;
    for (size_t i = 0; i < count; ++i) {
      const auto* s = reinterpret_cast<const IMAGE_SYMBOL*>(data + table + i * IMAGE_SIZEOF_SYMBOL);
      // Section numbers count from 1; zero and negative values mark undefined, absolute and debug
      // symbols, which have no address in a section.
      const int section = s->SectionNumber;
      if (section > 0 && section <= section_count && (s->Type >> 4) == IMAGE_SYM_DTYPE_FUNCTION &&
          (sections[section - 1].Characteristics & IMAGE_SCN_CNT_CODE)) {
        // A name of up to eight bytes is stored in place and has no terminator when it fills all
        // eight, hence strnlen. If the first four bytes are zero, the other four are an offset
        // into the string table.
        std::string name = s->N.Name.Short ? std::string(reinterpret_cast<const char*>(s->N.ShortName),
                                                         strnlen(reinterpret_cast<const char*>(s->N.ShortName), 8))
                                           : std::string(strings + s->N.Name.Long);
        entries_.push_back({sections[section - 1].VirtualAddress + s->Value, std::move(name)});
      }
      // Auxiliary records take up slots of the same table and must not be read as symbols. A
      // symbol at index 10 with one such record moves i to 11, and the loop's own step goes on to
      // 12.
      i += s->NumberOfAuxSymbols;
    }
    // name_of searches by bisection and needs this order: by address, then by name.
    std::sort(entries_.begin(), entries_.end());
  }

  // The first test is needed because the subtraction is unsigned: an address below the image would
  // wrap round to a huge offset.
  bool in_code(uintptr_t address) const {
    if (address < image_) return false;
    const uintptr_t rva = address - image_;
    for (auto [begin, end] : code_)
      if (rva >= begin && rva < end) return true;
    return false;
  }

  // The demangled name of the function holding `address`, without its parameters.
  std::string name_of(uintptr_t address) const {
    const uintptr_t rva = address - image_;
    // The search text sorts behind names that begin with an ASCII character, so a symbol exactly
    // at the address still counts as before it. With functions at 0x1000 and 0x1040, offset 0x1040
    // gives the second and 0x103F the first.
    auto it = std::upper_bound(entries_.begin(), entries_.end(), std::make_pair(rva, std::string("\x7f")));
    // Reached when there are no symbols or the address lies before the first of them; std::prev
    // would be invalid then.
    if (it == entries_.begin()) return "?";
    std::string name = std::prev(it)->second;
    const char* mangled = name.c_str();
    if (std::strncmp(mangled, "__Z", 3) == 0) ++mangled;  // 32-bit names carry one more underscore
    int status = 0;
    // The demangler returns a buffer from malloc, so std::free has to release it. For a name that
    // is not mangled, such as a C function's, it reports an error and the name stays as it was.
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      &std::free);
    if (status == 0 && plain) {
      name = plain.get();
      // Cut the parameter list: the first '(' at template depth 0.
      int depth = 0;
      for (size_t k = 0; k < name.size(); ++k) {
        if (name[k] == '<') ++depth;
        if (name[k] == '>') --depth;
        // Parentheses inside template arguments do not cut: f<(int)3>(char) becomes f<(int)3>. The
        // test on k keeps a name that opens with a parenthesis from being cut to nothing.
        if (name[k] == '(' && depth == 0 && k > 0) {
          name.resize(k);
          break;
        }
      }
    }
    return name;
  }

 private:
  // The load address of the program, which turns absolute addresses into the offsets used by the
  // two tables below.
  uintptr_t image_ = 0;
  std::vector<std::pair<uintptr_t, uintptr_t>> code_;
  // Start offset and raw symbol name, sorted. No end is stored, so a function is taken to reach up
  // to the next entry.
  std::vector<std::pair<uintptr_t, std::string>> entries_;
};

// The file is read and sorted on the first call only, and the table is never changed afterwards.
const symbols_t& symbols() {
  static const symbols_t table;
  return table;
}

// The program's functions whose addresses lie nearest the start of a thread's stack, deepest first:
// return addresses of the thread's first frames (and the procedure pointers handed to them).
std::string origin_of(uintptr_t stack_base) {
  // Stacks grow downwards, so the first frames of a thread lie in the highest pages. Six pages are
  // 24 KiB.
  constexpr size_t page = 4096, pages = 6;
  std::vector<uintptr_t> words;
  // Starts at 1 because the stack base is the address just past the last byte of the stack.
  for (size_t p = 1; p <= pages; ++p) {
    uintptr_t chunk[page / sizeof(uintptr_t)];
    // A page that cannot be read ends the search, and the words gathered from the pages above it
    // are still used.
    if (!read_memory(stack_base - p * page, chunk, page)) break;
    // Each page is read from its end to its beginning, so words runs from the highest address to
    // the lowest across pages too.
    for (size_t k = page / sizeof(uintptr_t); k-- > 0;) words.push_back(chunk[k]);
  }
  std::vector<std::string> names;
  for (uintptr_t w : words) {
    // A word is judged by its value alone: whatever points into a code section counts, whether or
    // not it is a return address.
    if (!symbols().in_code(w)) continue;
    std::string name = symbols().name_of(w);
    // A repeated name keeps its first place, the one nearest the stack base, and does not use up
    // one of the three.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    if (names.size() == 3) break;
  }
  if (names.empty()) return "(no function of the program)";
  std::string text = names[0];
  for (size_t k = 1; k < names.size(); ++k) text += " < " + names[k];
  return text;
}

// Needs walk.allocations filled already, since stacks and Wine's pointers are looked up in it. A
// thread that cannot be opened or queried is still listed, with a zero teb and an empty origin, so
// the number of threads stays right.
std::vector<thread_info_t> list_threads(const walk_t& walk) {
  std::vector<thread_info_t> out;
  static const auto query =
      reinterpret_cast<query_thread_t>(reinterpret_cast<void*>(
          ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
  // This kind of snapshot covers the threads of the whole system whatever process is asked for,
  // hence the test of the owner in the loop.
  handle_t snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot || snapshot.get() == INVALID_HANDLE_VALUE || !query) return out;
  const DWORD pid = ::GetCurrentProcessId();
  THREADENTRY32 entry = {};
  // Thread32First fails unless the caller has set the size.
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Thread32First(snapshot.get(), &entry); more; more = ::Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID != pid) continue;
    thread_info_t info;
    info.id = entry.th32ThreadID;
    handle_t thread(::OpenThread(THREAD_QUERY_INFORMATION, FALSE, info.id));
    basic_thread_information_t basic = {};
    // Information class 0 is the basic information laid out in the struct above. The result is an
    // NTSTATUS, in which negative values are errors.
    if (thread && query(thread.get(), 0, &basic, sizeof(basic), nullptr) >= 0) {
      info.teb = reinterpret_cast<uintptr_t>(basic.teb);
      NT_TIB tib = {};
      // The thread block begins with its NT_TIB, so the same address serves for both.
      if (info.teb && read_memory(info.teb, &tib, sizeof(tib))) {
        const uintptr_t stack_base = reinterpret_cast<uintptr_t>(tib.StackBase);
        // StackBase is one past the end of the stack. For a stack from 0x100000 to 0x200000 it is
        // 0x200000, which would find the neighbouring allocation or none; one byte less lies
        // inside.
        if (const allocation_t* a = walk.allocation_at(stack_base - 1)) info.stack_allocation = a->base;
        info.origin = origin_of(stack_base);
      }
      std::vector<uintptr_t> data(gdi_teb_batch_size / sizeof(uintptr_t));
      if (info.teb && read_memory(info.teb + gdi_teb_batch_offset, data.data(), data.size() * sizeof(uintptr_t))) {
        // Only values that are exactly the base of an allocation are kept. Pointers into the
        // middle of one, zeros and other data fall out here.
        for (uintptr_t v : data)
          if (v && walk.allocations.count(v)) info.wine_data.push_back(v);
      }
    }
    out.push_back(std::move(info));
  }
  return out;
}

// A text file read whole ("" when it cannot be read).
std::string read_text(const wchar_t* path) {
  handle_t file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr));
  if (!file || file.get() == INVALID_HANDLE_VALUE) return "";
  std::string text;
  // The text is read in pieces until nothing more comes, not by the file's size, because files
  // under /proc report a size of 0.
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(file.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

// The Linux process folder of this process ("Z:\\proc\\<pid>\\"; "" when none is found): the one whose
// mappings hold the program's file at the program's own address. Not /proc/self: read through Wine, it
// showed a process of one thread that mapped none of this one's memory.
std::wstring unix_process_folder() {
  // The search runs once for the whole process, and an empty result is remembered as well.
  static const std::wstring folder = [] {
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring file = path;
    file = file.substr(file.find_last_of(L"\\") + 1);
    // Each wide character is narrowed to one byte for the search in maps, which presumes a file
    // name in ASCII.
    const std::string name(file.begin(), file.end());
    const uintptr_t image = reinterpret_cast<uintptr_t>(::GetModuleHandleW(nullptr));
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW(L"Z:\\proc\\*", &found);
    if (find == INVALID_HANDLE_VALUE) return std::wstring();
    std::wstring result;
    do {
      // Only folders named by a number are processes; this also passes over self and the other
      // entries of /proc.
      if (found.cFileName[0] < L'0' || found.cFileName[0] > L'9') continue;
      const std::wstring candidate = std::wstring(L"Z:\\proc\\") + found.cFileName + L"\\";
      const std::string maps = read_text((candidate + L"maps").c_str());
      // The file name can occur in several lines, one for each mapped part, so each occurrence is
      // tried until one covers the image's address.
      for (size_t pos = maps.find(name); pos != std::string::npos; pos = maps.find(name, pos + 1)) {
        // Goes back from the name to the start of its line, where the address range stands. The
        // first line has no line break before it and starts at 0.
        const size_t line = maps.rfind('\n', pos) == std::string::npos ? 0 : maps.rfind('\n', pos) + 1;
        unsigned long long b = 0, e = 0;
        if (std::sscanf(maps.c_str() + line, "%llx-%llx", &b, &e) == 2 && b <= image && image < e) {
          result = candidate;
          break;
        }
      }
    } while (result.empty() && ::FindNextFileW(find, &found));
    ::FindClose(find);
    return result;
  }();
  return folder;
}

// Linux keeps one folder for each thread under task, so counting the entries counts the threads.
// -1 means unknown and is kept apart from a real count.
int count_unix_tasks() {
  if (unix_process_folder().empty()) return -1;
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW((unix_process_folder() + L"task\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return -1;
  int n = 0;
  do {
    // Leaves out the "." and ".." entries.
    if (found.cFileName[0] != L'.') ++n;
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  return n;
}

// Linux's own view of the process's mappings, for naming what lies under an allocation.
struct unix_map_t {
  uintptr_t begin, end;
  std::string perms, path;
};

std::vector<unix_map_t> read_unix_maps() {
  std::vector<unix_map_t> maps;
  if (unix_process_folder().empty()) return maps;
  const std::string text = read_text((unix_process_folder() + L"maps").c_str());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    unsigned long long b = 0, e = 0;
    char perms[8] = {};
    int used = 0;
    // The skipped fields (offset, device, inode) and %n do not count in the result, so 3 is a full
    // match. used tells where the path begins and stays 0 if the line ends too early. %7s fits
    // perms with its terminator.
    if (std::sscanf(line.c_str(), "%llx-%llx %7s %*s %*s %*s%n", &b, &e, perms, &used) < 3) continue;
    std::string path = used > 0 && static_cast<size_t>(used) < line.size() ? line.substr(used) : "";
    // For a mapping without a file only blanks remain; the search then gives npos and the whole
    // text is erased, which leads to "anon" below.
    path.erase(0, path.find_first_not_of(' '));
    const size_t slash = path.rfind('/');
    // Keeps the last part of a path: /usr/lib/libc.so.6 becomes libc.so.6, while [heap] has no
    // slash and stays.
    if (slash != std::string::npos) path = path.substr(slash + 1);
    maps.push_back({static_cast<uintptr_t>(b), static_cast<uintptr_t>(e), perms, path.empty() ? "anon" : path});
  }
  return maps;
}

std::string describe_unix(const std::vector<unix_map_t>& maps, const allocation_t& a) {
  std::string text;
  for (const unix_map_t& m : maps) {
    // Both ranges are half-open, so a mapping that only touches the allocation at one end is
    // passed over.
    if (m.end <= a.base || m.begin >= a.base + a.size) continue;
    // Only the shared part is measured. A mapping from 0x10000 to 0x30000 under an allocation of
    // 0x20000 bytes at 0x20000 counts 0x10000 bytes, printed as 64 KiB.
    const uintptr_t b = std::max(m.begin, a.base), e = std::min(m.end, a.base + a.size);
    char part[160];
    std::snprintf(part, sizeof(part), "%s%s %s %zu KiB", text.empty() ? "" : ", ", m.path.c_str(), m.perms.c_str(),
                  static_cast<size_t>((e - b) / 1024));
    text += part;
    // Bounds the line for an allocation split into many mappings; the part that crosses the limit
    // is still kept whole.
    if (text.size() > 300) break;
  }
  return text.empty() ? "(nothing mapped)" : text;
}

}  // namespace

const char* kind_name(allocation_kind_t kind) {
  switch (kind) {
    case allocation_kind_t::image: return "images";
    case allocation_kind_t::thread_stack: return "thread stacks";
    case allocation_kind_t::wine_thread: return "Wine's per-thread regions";
    case allocation_kind_t::guarded: return "other stacks (guard page, no thread's)";
    case allocation_kind_t::thread_blocks: return "thread blocks (TEB)";
    case allocation_kind_t::heap: return "heaps";
    case allocation_kind_t::private_other: return "other private";
    case allocation_kind_t::mapped: return "sections (mapped)";
  }
  return "?";
}

// Only Wine's ntdll exports this function, so finding it is the test.
bool running_under_wine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// The order of the steps matters. Regions are first summed into allocations and given a kind by
// type; then stacks, thread blocks, Wine's regions and heaps are picked out in turn. The steps
// after the stacks change only what is still private_other, so an earlier finding is not
// overwritten.
walk_t walk_t::take() {
  walk_t walk;
  SYSTEM_INFO si;
  ::GetSystemInfo(&si);
  uintptr_t address = reinterpret_cast<uintptr_t>(si.lpMinimumApplicationAddress);
  const uintptr_t top = reinterpret_cast<uintptr_t>(si.lpMaximumApplicationAddress);
  MEMORY_BASIC_INFORMATION mbi;
  while (address < top && ::VirtualQuery(reinterpret_cast<void*>(address), &mbi, sizeof(mbi)) == sizeof(mbi)) {
    const uintptr_t next = reinterpret_cast<uintptr_t>(mbi.BaseAddress) + mbi.RegionSize;
    // Ends the walk if a region does not lead forward, as when the sum wraps at the top of the
    // address space.
    if (next <= address) break;
    if (mbi.State != MEM_FREE) {
      // The first region of an allocation creates its entry and later ones add to it. A 1 MiB
      // stack with 960 KiB reserved, a 4 KiB guard page and 60 KiB in use becomes one entry of
      // three regions, with 64 KiB committed.
      allocation_t& a = walk.allocations[reinterpret_cast<uintptr_t>(mbi.AllocationBase)];
      a.base = reinterpret_cast<uintptr_t>(mbi.AllocationBase);
      a.size += mbi.RegionSize;
      a.type = mbi.Type;
      ++a.regions;
      if (mbi.State == MEM_COMMIT) a.committed += mbi.RegionSize;
      if (mbi.Protect & PAGE_GUARD) a.guard = true;
      // A guard page carries an extra protection flag, so it fails this comparison too, as does
      // any part that is only reserved.
      if (mbi.State != MEM_COMMIT || mbi.Protect != PAGE_READWRITE) a.all_read_write = false;
    }
    address = next;
  }
  for (auto& [base, a] : walk.allocations)
    a.kind = a.type == MEM_IMAGE ? allocation_kind_t::image
             : a.type == MEM_MAPPED ? allocation_kind_t::mapped
             : a.guard              ? allocation_kind_t::guarded
                                    : allocation_kind_t::private_other;

  walk.threads = list_threads(walk);
  for (const thread_info_t& t : walk.threads) {
    // An unread thread has 0 here, which matches no allocation. A stack normally has a guard page
    // and was marked guarded above, so this step replaces that kind as well.
    auto it = walk.allocations.find(t.stack_allocation);
    if (it != walk.allocations.end() && it->second.type == MEM_PRIVATE)
      it->second.kind = allocation_kind_t::thread_stack;
  }
  for (const thread_info_t& t : walk.threads) {
    // A thread block lies somewhere inside its allocation, so the entry before the next higher
    // base is taken. With bases 0x10000 and 0x50000, a block at 0x32000 belongs to the first.
    auto it = walk.allocations.upper_bound(t.teb);
    if (t.teb && it != walk.allocations.begin() && std::prev(it)->second.kind == allocation_kind_t::private_other)
      std::prev(it)->second.kind = allocation_kind_t::thread_blocks;
  }
  // Wine's regions: an allocation whose base a thread block keeps in Wine's own thread data, committed
  // read-write in full, without a guard page, and no thread's stack (Wine's stack for the thread's
  // system calls and start-up; Windows keeps that stack in the kernel).
  for (const thread_info_t& t : walk.threads)
    for (uintptr_t v : t.wine_data) {
      // Cannot throw, because list_threads kept only values that are bases in this same map.
      allocation_t& a = walk.allocations.at(v);
      if (a.type == MEM_PRIVATE && a.kind == allocation_kind_t::private_other && a.all_read_write &&
          a.committed == a.size)
        a.kind = allocation_kind_t::wine_thread;
    }
  // Heaps: the allocations that hold a region or a large block of one of the process's heaps.
  std::vector<HANDLE> heaps(::GetProcessHeaps(0, nullptr) + 16);
  // The first call only counted the heaps; the 16 spare places take heaps made since then, and the
  // resize drops the places left over.
  heaps.resize(::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
  for (HANDLE heap : heaps) {
    // The lock keeps other threads from changing the heap during the walk. Until it is released
    // the loop must not allocate, and it does not: it only searches the map and updates existing
    // entries.
    if (!::HeapLock(heap)) continue;
    PROCESS_HEAP_ENTRY e = {};
    while (::HeapWalk(heap, &e)) {
      const bool region = e.wFlags & PROCESS_HEAP_REGION;
      // Small blocks lie inside regions and add nothing new. A large one may have an allocation of
      // its own: a block of 300000 bytes in use passes the limit of 262144, one of 200000 does
      // not.
      if (!region && !((e.wFlags & PROCESS_HEAP_ENTRY_BUSY) && e.cbData >= 256 * 1024)) continue;
      auto it = walk.allocations.upper_bound(reinterpret_cast<uintptr_t>(e.lpData));
      if (it == walk.allocations.begin()) continue;
      allocation_t& a = std::prev(it)->second;
      if (a.kind == allocation_kind_t::private_other) a.kind = allocation_kind_t::heap;
      if (!region) a.largest_block = std::max<size_t>(a.largest_block, e.cbData);
    }
    ::HeapUnlock(heap);
  }
  const int tasks = count_unix_tasks();
  // Each Windows thread is taken to be one Linux thread: 20 tasks and 14 Windows threads leave 6.
  walk.unix_threads = tasks < 0 ? -1 : tasks - static_cast<int>(walk.threads.size());
  return walk;
}

// Gives null for an address below the first allocation or in a gap between two. The pointer refers
// into the map and lives as long as the entry.
const allocation_t* walk_t::allocation_at(uintptr_t address) const {
  auto it = allocations.upper_bound(address);
  if (it == allocations.begin()) return nullptr;
  const allocation_t& a = std::prev(it)->second;
  return address < a.base + a.size ? &a : nullptr;
}

// Adds whole sizes, so memory that is only reserved counts as much as committed memory.
size_t walk_t::sum(allocation_kind_t kind) const {
  size_t total = 0;
  for (const auto& [base, a] : allocations)
    if (a.kind == kind) total += a.size;
  return total;
}

size_t walk_t::counted() const {
  size_t total = 0;
  for (const auto& [base, a] : allocations)
    if (a.kind != allocation_kind_t::image && a.kind != allocation_kind_t::wine_thread) total += a.size;
  return total;
}

void walk_t::print(const char* title) const {
  std::printf("=== %s: %.1f MiB counted (private and mapped, without images and Wine's per-thread regions)\n", title,
              counted() / mib);
  for (allocation_kind_t kind : {allocation_kind_t::thread_stack, allocation_kind_t::guarded,
                                 allocation_kind_t::thread_blocks, allocation_kind_t::heap,
                                 allocation_kind_t::private_other, allocation_kind_t::mapped,
                                 allocation_kind_t::wine_thread, allocation_kind_t::image}) {
    int n = 0;
    size_t committed = 0;
    for (const auto& [base, a] : allocations)
      if (a.kind == kind) {
        ++n;
        committed += a.committed;
      }
    std::printf("  %-40s %5d allocations %8.1f MiB (%.1f MiB committed)%s\n", kind_name(kind), n, sum(kind) / mib,
                committed / mib,
                kind == allocation_kind_t::wine_thread || kind == allocation_kind_t::image ? "  -- not counted" : "");
  }
  std::printf("  threads: %zu Windows threads, %d threads of Linux only\n", threads.size(), unix_threads);
  // Stacks by size.
  std::map<size_t, int> stack_sizes;
  for (const auto& [base, a] : allocations)
    if (a.kind == allocation_kind_t::thread_stack) ++stack_sizes[a.size];
  for (auto [size, n] : stack_sizes) std::printf("    stacks of %7zu KiB: %d\n", size / 1024, n);
  // Threads by origin, most first.
  std::map<std::string, int> origins;
  for (const thread_info_t& t : threads) ++origins[t.origin];
  std::vector<std::pair<int, std::string>> by_count;
  for (const auto& [origin, n] : origins) by_count.push_back({n, origin});
  // Sorting through reverse iterators puts the largest count first; equal counts follow in reverse
  // order of their text.
  std::sort(by_count.rbegin(), by_count.rend());
  std::printf("  threads by the program's functions at the start of their stacks:\n");
  for (const auto& [n, origin] : by_count) std::printf("    %4d  %s\n", n, origin.c_str());
  // The other kinds in groups of one size, largest sum first, with Linux's mappings under the first.
  const std::vector<unix_map_t> maps = read_unix_maps();
  for (allocation_kind_t kind : {allocation_kind_t::guarded, allocation_kind_t::thread_blocks, allocation_kind_t::heap,
                                 allocation_kind_t::private_other, allocation_kind_t::mapped,
                                 allocation_kind_t::wine_thread}) {
    std::map<std::pair<size_t, size_t>, std::vector<const allocation_t*>> groups;  // (size, committed)
    for (const auto& [base, a] : allocations)
      if (a.kind == kind) groups[{a.size, a.committed}].push_back(&a);
    // Holds pointers into groups, which must not change until the printing below is done.
    std::vector<std::pair<size_t, const std::vector<const allocation_t*>*>> order;
    // The sum of a group is its size times its members: three allocations of 1 MiB rank as 3 MiB.
    for (const auto& [key, members] : groups) order.push_back({key.first * members.size(), &members});
    std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    std::printf("  %s, largest groups:\n", kind_name(kind));
    for (size_t g = 0; g < order.size() && g < 8; ++g) {
      // Members were added in address order, so this is the lowest one. The regions, block and
      // mappings printed are its own and may differ in the rest of the group.
      const allocation_t& first = *order[g].second->front();
      char block[48] = "";
      if (first.largest_block) std::snprintf(block, sizeof(block), ", a block of %zu bytes", first.largest_block);
      std::printf("    %4zu x %8zu KiB (%zu KiB committed, %d regions%s) = %7.1f MiB; at %p: %s\n",
                  order[g].second->size(), first.size / 1024, first.committed / 1024, first.regions, block,
                  order[g].first / mib, reinterpret_cast<void*>(first.base),
                  maps.empty() ? "(no /proc/self/maps)" : describe_unix(maps, first).c_str());
    }
  }
  std::fflush(stdout);
}

}  // namespace g_t::test
