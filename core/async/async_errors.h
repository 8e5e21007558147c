// The exceptions of async operations: cancelled and failed.
#pragma once
#include <exception>
#include <stdexcept>

namespace g_t {

// Raised at a cancelled operation's next suspension.
struct cancel_t : std::exception {};

// An expected failure of an operation, reported to its caller.
struct failed_t : std::runtime_error {
  failed_t() : std::runtime_error("failed") {}
  explicit failed_t(const char* what) : std::runtime_error(what) {}
};

}  // namespace g_t
