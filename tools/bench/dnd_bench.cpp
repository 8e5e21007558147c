// Drop benchmark: one virtual file of 256 MiB written by the drop target through its 4 MiB transfer
// buffer from another program's stream, against CopyFileW of a file of the same bytes; MB/s of both.
// Usage: dnd_bench [MiB]. Main thread only.
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/com_ptr.h"
#include "tests/support/sandbox.h"
#include "tests/ui/dnd_support.h"
#include "tools/bench/bench_clock.h"
#include "ui/dnd/drop_target.h"

namespace {

namespace t = g_t::test;

unsigned long long file_size(const std::wstring& file) {
  WIN32_FILE_ATTRIBUTE_DATA a = {};
  ::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &a);
  return (static_cast<unsigned long long>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  ::OleInitialize(nullptr);
  const unsigned long long mib = argc > 1 ? std::wcstoull(argv[1], nullptr, 10) : 256;
  const unsigned long long size = mib << 20;
  const std::wstring dir = t::fresh_folder(t::temp_folder(), L"velkin_dnd_bench");
  const std::wstring written = dir + L"\\virtual.bin", source = dir + L"\\source.bin", copy = dir + L"\\copy.bin";

  t::dnd_host_t host;
  t::dnd_view_t view;
  g_t::com_ptr_t<g_t::drop_target_t> target;
  target.attach(new g_t::drop_target_t(&view, &host, host.get_handle()));
  g_t::com_ptr_t<t::foreign_data_object_t> data;
  data.attach(new t::foreign_data_object_t());
  data->chunk = g_t::drop_target_t::transfer_size;
  t::foreign_data_object_t::virtual_file_t file;
  file.name = L"virtual.bin";
  file.pattern_size = size;
  data->set_virtual_files({file});
  target->data_object = data.get();
  double start = now_seconds();
  target->write_virtual_files(dir);
  const double through_target = now_seconds() - start;
  target->data_object = nullptr;

  // The same bytes as a file, then copied by the system.
  {
    HANDLE out = ::CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::vector<char> chunk(1 << 20);
    for (unsigned long long done = 0; done < size; done += chunk.size()) {
      std::memset(chunk.data(), static_cast<int>(done >> 20) & 0xFF, chunk.size());
      DWORD n = 0;
      ::WriteFile(out, chunk.data(), static_cast<DWORD>(chunk.size()), &n, nullptr);
    }
    ::CloseHandle(out);
  }
  start = now_seconds();
  ::CopyFileW(source.c_str(), copy.c_str(), FALSE);
  const double through_copy = now_seconds() - start;

  const double mb = static_cast<double>(size) / (1 << 20);
  std::printf("virtual file through the drop target: %8.1f MB/s (%llu bytes)\n", mb / through_target,
              file_size(written));
  std::printf("CopyFileW of the same bytes:          %8.1f MB/s (%llu bytes)\n", mb / through_copy, file_size(copy));
  t::remove_tree(dir);
  return 0;
}
