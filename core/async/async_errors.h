// The exceptions of async operations: cancelled and failed.
#pragma once
#include <exception>

namespace g_t {

// Raised at a cancelled operation's next suspension.
struct cancel_t : std::exception {};

// An expected failure of an operation, reported to its caller. Like cancel_t it carries no message:
// the operation's end shows one fixed text for every failure.
struct failed_t : std::exception {};

}  // namespace g_t
