// A running stand-in of the Everything search tool for tests and benchmarks: its canned answers are
// written to its config file, and the queries it received and the answers it sent are read back from
// its log. The test thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace g_t::test {

class everything_stand_in_t {
 public:
  struct query_t {
    uint32_t copy_data = 0;  // dwData of the query's WM_COPYDATA
    uint32_t wparam = 0;     // its wParam, low 32 bits
    std::vector<uint8_t> block;
    uint32_t field(size_t offset) const;  // a 32-bit field of the block
    std::wstring text() const;            // the search text at offset 20
  };
  struct answer_t {
    uint32_t id;
    uint32_t result;  // what the reply's send returned; 0xFFFFFFFF when it failed
  };

  // Starts the stand-in with its files in `dir` (trailing backslash) and waits for its window.
  explicit everything_stand_in_t(const std::wstring& dir);
  ~everything_stand_in_t();  // ends it
  everything_stand_in_t(const everything_stand_in_t&) = delete;
  everything_stand_in_t& operator=(const everything_stand_in_t&) = delete;

  // Replaces the canned answers (UTF-8 lines as the stand-in's header describes them).
  void configure(const std::string& lines) const;
  std::vector<query_t> queries() const;
  std::vector<answer_t> answers() const;
  HWND window() const { return window_; }

 private:
  std::wstring config_, log_;
  process_t process_;
  HWND window_ = nullptr;
};

}  // namespace g_t::test
