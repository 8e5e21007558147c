// Async operations run for a test. Test (UI) thread.
#include "tests/support/async_op.h"

#include "core/async/a_sync.h"
#include "core/async/async_errors.h"
#include "core/async/wid_scope.h"
#include "tests/support/loop_until.h"

namespace g_t::test {

std::shared_ptr<std::string> start_async_op(int wid, std::function<void()> body) {
  auto result = std::make_shared<std::string>("running");
  wid_scope_t scope(wid);
  a_sync(1, false) << [result, body] {
    try {
      body();
      *result = "done";
    } catch (const cancel_t&) {
      *result = "cancelled";
      throw;
    } catch (const failed_t&) {
      *result = "failed";
      throw;
    }
  };
  return result;
}

std::string run_async_op(int wid, std::function<void()> body) {
  std::shared_ptr<std::string> result = start_async_op(wid, std::move(body));
  loop_until([result] { return *result != "running"; }, 20000);
  return *result;
}

}  // namespace g_t::test
