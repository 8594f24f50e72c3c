#include "platform/ui_thread.hpp"

#include <cstdio>
#include <cstdlib>

namespace orvik::platform {

// On in every build that defines ORVIK_THREAD_CHECKS (the default, test builds included), and in
// debug builds.
void check_ui_thread(const UiThread& thread, std::source_location where) {
#if defined(ORVIK_THREAD_CHECKS) || !defined(NDEBUG)
  if (thread.is_current()) return;
  std::fprintf(stderr, "%s:%u: %s runs off the UI thread\n", where.file_name(), static_cast<unsigned>(where.line()),
               where.function_name());
  std::abort();
#else
  (void)thread;
  (void)where;
#endif
}

}  // namespace orvik::platform
