// Records the texts of the "runtime error" box instead of showing it, for the length of a test.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "core/threads/runtime_error_box.h"

namespace g_t::test {

class runtime_error_recorder_t {
 public:
  runtime_error_recorder_t() {
    {
      std::lock_guard<std::mutex> l(mutex());
      texts().clear();
    }
    previous_ = set_runtime_error_box(record);
  }
  ~runtime_error_recorder_t() { set_runtime_error_box(previous_); }

  std::vector<std::string> shown() const {
    std::lock_guard<std::mutex> l(mutex());
    return texts();
  }

 private:
  static void record(const char* what) {
    std::lock_guard<std::mutex> l(mutex());
    texts().push_back(what);
  }
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string>& texts() {
    static std::vector<std::string> t;
    return t;
  }
  runtime_error_box_t previous_;
};

}  // namespace g_t::test
