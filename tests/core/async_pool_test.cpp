// Where blocking calls of async operations run: on the program's own pool threads, whose COM and OLE
// are initialised, so shell interfaces work there; and the failure exception's plain form.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <string>
#include <type_traits>

#include "core/async/a_sync.h"
#include "core/base/com_ptr.h"
#include "core/base/cs.h"
#include "core/threads/thread_pool.h"
#include "tests/core/async_support.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::com_ptr_t;

class async_pool_test : public g_t::test::async_test_t {};

bool is_pool_thread(DWORD id) {
  g_t::thread_pool_t& pool = g_t::thread_pool_t::inst();
  g_t::lock_t guard(pool.lock);
  for (const auto* t : pool.natives)
    if (t->id == id) return true;
  return false;
}

// What the blocking call saw on its thread.
struct shell_call_t {
  DWORD thread = 0;
  HRESULT apartment = E_FAIL;
  APTTYPE type = APTTYPE_CURRENT;
  HRESULT created = E_FAIL, saved = E_FAIL, loaded = E_FAIL, read = E_FAIL;
  std::wstring target;
};

// Writes a shortcut to `target` and reads it back through a second shell link object.
void write_and_read_shortcut(const std::wstring& link_path, const std::wstring& target, shell_call_t& seen) {
  seen.thread = ::GetCurrentThreadId();
  APTTYPEQUALIFIER qualifier;
  seen.apartment = ::CoGetApartmentType(&seen.type, &qualifier);
  com_ptr_t<IShellLinkW> writer;
  seen.created = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, writer.put_void());
  if (FAILED(seen.created)) return;
  writer->SetPath(target.c_str());
  com_ptr_t<IPersistFile> file;
  if (FAILED(writer.query(file))) return;
  seen.saved = file->Save(link_path.c_str(), TRUE);

  com_ptr_t<IShellLinkW> reader;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reader.put_void())))
    return;
  com_ptr_t<IPersistFile> in;
  if (FAILED(reader.query(in))) return;
  seen.loaded = in->Load(link_path.c_str(), STGM_READ);
  wchar_t path[MAX_PATH] = {};
  seen.read = reader->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH);
  seen.target = path;
}

TEST_F(async_pool_test, a_blocking_call_uses_a_shell_interface_on_a_pool_thread_with_com_ready) {
  g_t::test::sandbox_t sandbox{"asyncshell"};
  const std::wstring link_path = sandbox.dir() + L"program.lnk";
  wchar_t module[MAX_PATH];
  ::GetModuleFileNameW(nullptr, module, MAX_PATH);
  const std::wstring target = module;

  shell_call_t seen;
  g_t::a_sync(1, false) << [&] {
    g_t::a_wait([&] { write_and_read_shortcut(link_path, target, seen); });
    log("resumed");
  };
  ASSERT_TRUE(run_until([&] { return logged("resumed"); }));

  EXPECT_NE(seen.thread, ::GetCurrentThreadId());
  EXPECT_TRUE(is_pool_thread(seen.thread));
  ASSERT_EQ(seen.apartment, S_OK);
  // The pool initialises apartment-threaded COM (the process's first such apartment is its main one).
  EXPECT_TRUE(seen.type == APTTYPE_STA || seen.type == APTTYPE_MAINSTA) << seen.type;
  ASSERT_EQ(seen.created, S_OK);
  EXPECT_EQ(seen.saved, S_OK);
  EXPECT_EQ(seen.loaded, S_OK);
  EXPECT_EQ(seen.read, S_OK);
  EXPECT_EQ(::CompareStringOrdinal(seen.target.c_str(), -1, target.c_str(), -1, TRUE), CSTR_EQUAL)
      << g_t::test::utf8(seen.target.c_str());
}

TEST(async_errors, failed_t_carries_no_message_of_its_own) {
  static_assert(std::is_base_of_v<std::exception, g_t::failed_t>);
  static_assert(!std::is_constructible_v<g_t::failed_t, const char*>);
  EXPECT_STREQ(g_t::failed_t().what(), std::exception().what());
  EXPECT_STREQ(g_t::cancel_t().what(), std::exception().what());
}

}  // namespace
