#ifndef ZARVIX_SHARED_FIXTURES_H
#define ZARVIX_SHARED_FIXTURES_H

/* What the solvers' tests and benchmarks share: whether a sanitizer
 * instruments the build, an environment switch for one scope and the cells
 * of the twelve pentominoes.
 */

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

namespace zxshared {

/* Sanitizer builds run the searches tens of times slower; the largest
 * searches run in the plain build only.
 */
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool kInstrumented = true;
#else
constexpr bool kInstrumented = false;
#endif

/* Sets an environment variable for the life of the object; null unsets it. */
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name(name) {
    if (const char* old = std::getenv(name)) previous = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (previous)
      setenv(name.c_str(), previous->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string name;
  std::optional<std::string> previous;
};

/* The twelve pentominoes, flat in the xy plane, as x, y, z of their cells. */
using PentominoCells = std::array<std::array<int, 3>, 5>;
inline const std::array<PentominoCells, 12>& pentominoCells() {
  static const std::array<PentominoCells, 12> shapes = {{
      {{{1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 2, 0}}},  // F
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}},  // I
      {{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {1, 3, 0}}},  // L
      {{{1, 0, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}, {0, 3, 0}}},  // N
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}}},  // P
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 2, 0}}},  // T
      {{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}},  // U
      {{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}}},  // V
      {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0}}},  // W
      {{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}}},  // X
      {{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 2, 0}, {1, 3, 0}}},  // Y
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0}}},  // Z
  }};
  return shapes;
}

}  // namespace zxshared

#endif
