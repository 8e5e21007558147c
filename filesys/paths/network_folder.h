// The network servers folder: wraps the shell's Network folder, forwarding every request to it under
// the wrappers' own lock, but lists as its children the servers that NetServerEnum reports. One
// instance per thread (in the thread's shell context); the lock keeps the shell's folder from being
// entered by two threads at once through the wrappers. The program-wide section is never taken here,
// and callers do not hold it across these calls: the network and the shell may wait for long.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/base/com_ptr.h"

namespace g_t {

class network_enum_t final : public IEnumIDList {
 public:
  // Takes over the single-item lists (blocks from clone_idlist).
  explicit network_enum_t(std::vector<ITEMIDLIST*> items);

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  // Hands out up to `count` items (copies from the task allocator for the caller to free); S_FALSE
  // when fewer were left. `fetched` may be null only when one item is asked for.
  STDMETHODIMP Next(ULONG count, PITEMID_CHILD* items, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG) override { return E_NOTIMPL; }
  STDMETHODIMP Reset() override { return E_NOTIMPL; }
  STDMETHODIMP Clone(IEnumIDList**) override { return E_NOTIMPL; }

 private:
  ~network_enum_t();

  std::atomic<ULONG> ref_count{1};
  std::vector<ITEMIDLIST*> items;
  size_t pos = 0;
};

class network_shell_folder_t final : public IShellFolder {
 public:
  // The thread's wrapper of the shell's Network folder. When the shell cannot bind that folder the
  // wrapper lists nothing and forwards nothing (E_FAIL), on every platform alike.
  static network_shell_folder_t* create();
  // A wrapper of the given folders (sf may be null).
  network_shell_folder_t(com_ptr_t<IShellFolder> desktop, com_ptr_t<IShellFolder> sf);

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP ParseDisplayName(HWND window, IBindCtx* bc, LPWSTR name, ULONG* eaten, PIDLIST_RELATIVE* idl,
                                ULONG* attributes) override;
  STDMETHODIMP EnumObjects(HWND window, SHCONTF flags, IEnumIDList** out) override;
  STDMETHODIMP BindToObject(PCUIDLIST_RELATIVE idl, IBindCtx* bc, REFIID iid, void** out) override;
  STDMETHODIMP BindToStorage(PCUIDLIST_RELATIVE idl, IBindCtx* bc, REFIID iid, void** out) override;
  STDMETHODIMP CompareIDs(LPARAM how, PCUIDLIST_RELATIVE a, PCUIDLIST_RELATIVE b) override;
  STDMETHODIMP CreateViewObject(HWND owner, REFIID iid, void** out) override;
  STDMETHODIMP GetAttributesOf(UINT count, PCUITEMID_CHILD_ARRAY items, SFGAOF* attributes) override;
  STDMETHODIMP GetUIObjectOf(HWND owner, UINT count, PCUITEMID_CHILD_ARRAY items, REFIID iid, UINT* reserved,
                             void** out) override;
  STDMETHODIMP GetDisplayNameOf(PCUITEMID_CHILD item, SHGDNF flags, STRRET* name) override;
  STDMETHODIMP SetNameOf(HWND window, PCUITEMID_CHILD item, LPCWSTR name, SHGDNF flags,
                         PITEMID_CHILD* out) override;

  // Whether the shell's Network folder was bound.
  bool has_shell_folder() const { return sf.get() != nullptr; }

  // The names of the servers to list, without leading backslashes; NetServerEnum's unless replaced.
  static std::function<std::vector<std::wstring>()> server_names;
  // The lock every wrapper takes around a call into its shell folder.
  static CRITICAL_SECTION* shell_lock();

 private:
  ~network_shell_folder_t();
  // The single-item lists of the servers, in the order server_names gives them.
  std::vector<ITEMIDLIST*> list_servers();

  std::atomic<ULONG> ref_count{1};
  com_ptr_t<IShellFolder> sf;  // the shell's Network folder; null when it could not be bound
  com_ptr_t<IShellFolder> desktop;
  CRITICAL_SECTION* cs;  // shell_lock()
};

}  // namespace g_t
