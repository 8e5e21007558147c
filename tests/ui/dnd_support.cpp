// Helpers of the drag-and-drop tests. Test (UI) thread.
#include "tests/ui/dnd_support.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>

#include "core/threads/async_count.h"
#include "filesys/filesys_t.h"
#include "tests/support/sandbox.h"

namespace g_t::test {

// Builds fake drag sources and plays them through a drop target. A foreign_data_object_t keeps
// finished bytes per clipboard format in `blocks` and copies them out on request, while file
// contents come from `files` as a new stream each time. drag_and_drop makes the calls OLE would
// make, wait_transfers then pumps messages until async_count is zero, and folder_names shows what
// arrived. The COM objects here start with a count of one, which belongs to whoever created them.
path_t* dnd_view_t::dt_hit_test(int x, int) {
  calls.push_back("hit");
  // x doubles as the index: with four items, 3 gives the last one and 99 gives null. The pointer
  // goes into `items`, so it is stale once the vector is replaced or grows.
  if (x < 0 || x >= static_cast<int>(items.size())) return nullptr;
  return &items[x];
}

path_t fs_path(const std::wstring& text) {
  path_t out;
  // The slower make_path is tried only when make_path_fast fails. ADD_FAILURE marks the test as
  // failed but does not stop it, so the caller still gets `out` back.
  if (!filesys_t::inst()->make_path_fast(out, text.c_str()) && !filesys_t::inst()->make_path(out, text.c_str()))
    ADD_FAILURE() << "no path for a test item";
  return out;
}

namespace {

std::string bytes_of(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

// Registering the same name again returns the same id, so the setters and GetData meet on one key
// of `blocks`.
CLIPFORMAT registered(const wchar_t* name) { return static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(name)); }

// Serves either the given bytes or, when `bytes_` is empty, a computed filler of `size_` bytes,
// which allows huge files without the memory for them.
class trickle_stream_t : public IStream {
 public:
  trickle_stream_t(const std::string& bytes, unsigned long long size, size_t chunk, size_t fail_after)
      : bytes_(bytes), size_(size), chunk_(chunk), fail_after_(fail_after) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IStream || riid == IID_ISequentialStream) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++ref_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = --ref_;
    if (!n) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE Read(void* out, ULONG size, ULONG* read) override {
    // Tested only at the start of a read, so a chunk may run past the limit: with chunk 1000 and
    // fail_after 1500, two reads succeed and the third fails after 2000 bytes.
    if (fail_after_ && pos_ >= fail_after_) return STG_E_READFAULT;
    // `n` never exceeds what is left, so `pos_` cannot pass `size_` and the subtraction cannot
    // wrap.
    size_t n = static_cast<size_t>(std::min<unsigned long long>({size, chunk_, size_ - pos_}));
    // The filler byte is the number of the MiB in which the read starts: 0 up to 1048575, then 1,
    // wrapping after 255.
    if (bytes_.empty())
      std::memset(out, static_cast<int>(pos_ >> 20) & 0xFF, n);
    else
      std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
    if (read) *read = static_cast<ULONG>(n);
    // A short read gives S_FALSE even in the middle of the stream, so a reader has to go on until
    // it gets no bytes instead of taking S_FALSE for the end.
    return n < size ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  // Private, so that the object can only live on the heap and end through Release.
  virtual ~trickle_stream_t() = default;
  std::string bytes_;
  unsigned long long size_;
  size_t chunk_, fail_after_;
  unsigned long long pos_ = 0;
  ULONG ref_ = 1;
};

}  // namespace

IStream* make_trickle_stream(const std::string& bytes, size_t chunk, size_t fail_after) {
  return new trickle_stream_t(bytes, bytes.size(), chunk, fail_after);
}

IStream* make_pattern_stream(unsigned long long size, size_t chunk) { return new trickle_stream_t({}, size, chunk, 0); }

void foreign_data_object_t::set_files(const std::vector<std::wstring>& names) {
  DROPFILES header = {};
  // The name list starts right behind the header; pFiles is its offset in bytes from the start of
  // the block.
  header.pFiles = sizeof header;
  header.fWide = TRUE;
  std::wstring list;
  for (const std::wstring& name : names) list += name + L'\0';
  // A second zero ends the list: "ab" and "c" become ab, 0, c, 0, 0.
  list += L'\0';
  blocks[CF_HDROP] = bytes_of(&header, sizeof header) + bytes_of(list.data(), list.size() * sizeof(wchar_t));
}

void foreign_data_object_t::set_virtual_files(const std::vector<virtual_file_t>& list, UINT claimed) {
  files = list;
  // Only the number in front changes: a claim of 1000000 with one entry still writes a single
  // descriptor.
  UINT count = claimed ? claimed : static_cast<UINT>(list.size());
  std::string block = bytes_of(&count, sizeof count);
  for (const virtual_file_t& f : list) {
    // Zeroed first, so a name cut at MAX_PATH - 1 characters still ends in a zero.
    FILEDESCRIPTORW d = {};
    d.dwFlags = FD_UNICODE | (f.attributes ? FD_ATTRIBUTES : 0);
    d.dwFileAttributes = f.attributes;
    ::wcsncpy(d.cFileName, f.name.c_str(), MAX_PATH - 1);
    block += bytes_of(&d, sizeof d);
  }
  blocks[registered(CFSTR_FILEDESCRIPTORW)] = block;
}

void foreign_data_object_t::set_idlist_array(const std::string& bytes) {
  blocks[registered(CFSTR_SHELLIDLIST)] = bytes;
}

void foreign_data_object_t::set_items(const std::vector<const ITEMIDLIST*>& items) {
  // Two extra slots: the item count and the offset of the parent folder's list. One item makes 12
  // bytes of header, the parent at 12 and the item at 14.
  std::vector<UINT> header(items.size() + 2);
  header[0] = static_cast<UINT>(items.size());
  std::string lists;
  // An id list with nothing but its terminator means the desktop, which lets absolute lists stand
  // as its children.
  USHORT desktop = 0;
  size_t base = header.size() * sizeof(UINT);
  header[1] = static_cast<UINT>(base);
  lists += bytes_of(&desktop, sizeof desktop);
  for (size_t i = 0; i < items.size(); ++i) {
    // Taken before the item is appended, so it is the offset at which that item begins.
    header[i + 2] = static_cast<UINT>(base + lists.size());
    lists += bytes_of(items[i], ::ILGetSize(items[i]));
  }
  set_idlist_array(bytes_of(header.data(), header.size() * sizeof(UINT)) + lists);
}

HRESULT foreign_data_object_t::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDataObject) {
    *out = this;
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG foreign_data_object_t::Release() {
  ULONG n = --ref_count;
  if (!n) delete this;
  return n;
}

HRESULT foreign_data_object_t::QueryGetData(FORMATETC* format) {
  // Only the format id is compared; the medium, aspect and index asked for play no part in the
  // answer.
  if (blocks.count(format->cfFormat)) return S_OK;
  if (format->cfFormat == registered(CFSTR_FILECONTENTS) && !files.empty()) return S_OK;
  return DV_E_FORMATETC;
}

HRESULT foreign_data_object_t::GetData(FORMATETC* format, STGMEDIUM* medium) {
  *medium = {};
  auto block = blocks.find(format->cfFormat);
  if (block != blocks.end()) {
    // Each request gets its own copy. The zeroed medium has no pUnkForRelease, so the receiver
    // frees the handle with ReleaseStgMedium.
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, block->second.size());
    std::memcpy(::GlobalLock(h), block->second.data(), block->second.size());
    ::GlobalUnlock(h);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = h;
    return S_OK;
  }
  if (format->cfFormat == registered(CFSTR_FILECONTENTS)) {
    // lindex counts in the order of the descriptors. An index from an overstated count ends here
    // with an error.
    if (format->lindex < 0 || format->lindex >= static_cast<LONG>(files.size())) return DV_E_LINDEX;
    const virtual_file_t& f = files[format->lindex];
    medium->tymed = TYMED_ISTREAM;
    medium->pstm = f.bytes.empty() && f.pattern_size ? make_pattern_stream(f.pattern_size, chunk)
                                                     : make_trickle_stream(f.bytes, chunk, f.fail_after);
    return S_OK;
  }
  return DV_E_FORMATETC;
}

modifier_keys_t::modifier_keys_t(bool alt, bool ctrl, bool shift) {
  ::GetKeyboardState(saved_);
  BYTE keys[256];
  std::memcpy(keys, saved_, sizeof keys);
  // Sets the neutral code and both sided ones, and clears keys that are not wanted, so that a key
  // really held down cannot disturb a test. 0x80 is the "down" bit.
  auto set = [&](std::initializer_list<int> codes, bool down) {
    for (int c : codes) keys[c] = down ? 0x80 : 0;
  };
  set({VK_MENU, VK_LMENU, VK_RMENU}, alt);
  set({VK_CONTROL, VK_LCONTROL, VK_RCONTROL}, ctrl);
  set({VK_SHIFT, VK_LSHIFT, VK_RSHIFT}, shift);
  ::SetKeyboardState(keys);
}

modifier_keys_t::~modifier_keys_t() { ::SetKeyboardState(saved_); }

std::wstring temp_folder() {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  std::wstring dir = temp;
  // Callers append their own backslash.
  if (!dir.empty() && dir.back() == L'\\') dir.pop_back();
  return dir;
}

std::wstring fresh_folder(const std::wstring& parent, const std::wstring& name) {
  std::wstring dir = parent + L"\\" + name;
  // Leftovers of an earlier run go first; the creating call below also makes missing parents.
  remove_tree(dir);
  ::SHCreateDirectoryExW(nullptr, dir.c_str(), nullptr);
  return dir;
}

std::vector<std::wstring> folder_names(const std::wstring& dir) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((dir + L"\\*").c_str(), &data);
  // A folder that does not exist looks the same as an empty one.
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) name += L"\\";
    names.push_back(name);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  // The order is by character code, so "x.txt" comes before "x[1].lnk".
  std::sort(names.begin(), names.end());
  return names;
}

DWORD drag_and_drop(IDropTarget* target, IDataObject* data, DWORD keys, DWORD allowed, POINTL at) {
  DWORD effect = allowed;
  target->DragEnter(data, keys, at, &effect);
  // The effect is both input and output, so the allowed set is put back before each call.
  effect = allowed;
  target->DragOver(keys, at, &effect);
  effect = allowed;
  // The key state is 0 because the button is up by now; the target must remember from the earlier
  // calls which button dragged.
  target->Drop(data, 0, at, &effect);
  return effect;
}

bool wait_transfers(DWORD limit_ms) {
  DWORD start = ::GetTickCount();
  while (async_count.load() != 0) {
    // Unsigned subtraction stays right when the tick count wraps.
    if (::GetTickCount() - start > limit_ms) return false;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    ::Sleep(10);
  }
  return true;
}

}  // namespace g_t::test
