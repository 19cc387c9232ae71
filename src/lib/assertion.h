#ifndef ZARVIX_ASSERTION_H
#define ZARVIX_ASSERTION_H

#include <cstdint>
#include <exception>
#include <source_location>
#include <string>
#include <vector>

// The exception of a failed internal check. It points at static texts only,
// so throwing it allocates nothing but the exception object.
class assert_exception : public std::exception {
public:
  const char* message;
  const char* file;
  const char* function;
  uint32_t line;
  uint32_t column;

  assert_exception(const char* message, std::source_location location);
  assert_exception(const char* message, const char* file, unsigned line, const char* function);

  const char* what() const noexcept override;
};

// Process-wide log of assertion texts; the library never writes to it.
class assert_log_c {
public:
  std::vector<std::string> lines;
};

extern assert_log_c* assert_log;

[[noreturn]] void zx_te(const char* message, std::source_location location);
[[noreturn]] void zx_te(const char* message, const char* file, unsigned line, const char* function);
void zx_assert_init();

// Internal consistency check, active in every build: a false condition
// throws assert_exception carrying the condition's source text.
#define zx_assert(cond)                                        \
  do {                                                         \
    if (!(cond)) zx_te(#cond, std::source_location::current()); \
  } while (0)

#endif
