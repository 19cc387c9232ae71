/*
 * Supplies the throwing side of zx_assert and the process-wide assertion log. The two zx_te
 * overloads differ in where the location comes from: a std::source_location, or file, line and
 * function given separately.
 */
#include "assertion.h"

namespace {
// Constant-initialised: no constructor runs at load time, only the
// destructor is registered for process exit.
constinit assert_log_c processAssertLog;
}

assert_log_c* assert_log = &processAssertLog;

assert_exception::assert_exception(const char* message, std::source_location location)
    : message(message),
      file(location.file_name()),
      function(location.function_name()),
      line(location.line()),
      column(location.column()) {}

assert_exception::assert_exception(const char* message, const char* file, unsigned line,
                                   const char* function)
    : message(message), file(file), function(function), line(line), column(0) {}

const char* assert_exception::what() const noexcept {
  // A null message is allowed and gets a fixed text here, so a caller of what() never receives a
  // null pointer.
  return message ? message : "assertion failure";
}

void zx_te(const char* message, std::source_location location) {
  throw assert_exception(message, location);
}

void zx_te(const char* message, const char* file, unsigned line, const char* function) {
  throw assert_exception(message, file, line, function);
}

void zx_assert_init() {
  // A log that is already installed stays in place, so repeated calls change nothing.
  if (!assert_log) assert_log = &processAssertLog;
}
