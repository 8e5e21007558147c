// Address suggestion benchmark: in a folder of 10,000 subfolders, the time from a typed letter to the
// suggestions shown for the first letter (which lists the folder) and for later letters (which only
// filter the listing), apart for a letter that 10,000 children match and one that 1,111 match.
// Usage: suggest_bench [rounds]. UI thread.
#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/app_window.h"
#include "core/async/message_loop.h"
#include "core/base/cs.h"
#include "navigation/address_suggest.h"
#include "navigation/address_window.h"
#include "tests/navigation/tree_support.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/bench_folders.h"
#include "tools/bench/bench_loop.h"

int wmain(int argc, wchar_t** argv) {
  const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 5;
  ::OleInitialize(nullptr);
  g_t::app_window_t::inst();
  const std::wstring dir = bench_folder();

  std::vector<g_t::test::opened_t> opened;
  g_t::test::host_t host(&opened, 0, {0, 0, 800, 400});
  std::unique_ptr<g_t::address_window_t> made = g_t::test::make_plain_bar(&host);
  g_t::address_window_t& bar = *made;
  ::SetWindowPos(bar.hwnd(), HWND_TOP, 0, 0, 800, bar.get_height(), SWP_NOACTIVATE);
  bar.begin_edit();
  g_t::address_suggest_t* suggest = bar.suggest.get();

  // The last letter of `text` typed after the rest, timed to its answer handled (the list shown or
  // closed). The rest is put in as the suggestions put text in, so that it asks for nothing itself.
  auto type = [&](const std::wstring& text) {
    const std::wstring head = text.substr(0, text.size() - 1);
    suggest->completing = 1;
    ::SetWindowTextW(bar.editor, head.c_str());
    ::SendMessageW(bar.editor, EM_SETSEL, head.size(), head.size());
    const double t0 = now_seconds();
    ::SendMessageW(bar.editor, WM_CHAR, text.back(), 0);
    bench_run_until([&] {
      g_t::lock_t hold(suggest->lock);
      return suggest->result_text == suggest->text;
    });
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    return now_seconds() - t0;
  };
  std::vector<double> first, all_match, some_match;
  size_t all_shown = 0, some_shown = 0;
  for (int round = 0; round < rounds; ++round) {
    type(L"C:\\x");  // another parent, so that the next letter lists again
    first.push_back(type(dir + L"\\f"));
    all_match.push_back(type(dir + L"\\fo"));
    {
      g_t::lock_t hold(suggest->lock);
      all_shown = suggest->suggestions.size();
    }
    some_match.push_back(type(dir + L"\\folder 1"));
    g_t::lock_t hold(suggest->lock);
    some_shown = suggest->suggestions.size();
  }
  std::printf("first letter (lists %d folders): %.1f ms (median of %d)\n", bench_folder_count, bench_median(first) * 1e3, rounds);
  std::printf("later letter, %zu matches (\"fo\"):     %.1f ms\n", all_shown, bench_median(all_match) * 1e3);
  std::printf("later letter, %zu matches (\"folder 1\"): %.1f ms\n", some_shown, bench_median(some_match) * 1e3);
  return 0;
}
