#include "vector3.h"

#include <cmath>
#include <cstdio>

double normalize(double min, double max, double value) {
  const double period = max - min;
  if (!(period > 0)) {
    fprintf(stderr, "%s: min > max in \"normalize\" function\n", __FILE__);
    return value;
  }
  // Period by period, an infinite value or one far out would never arrive.
  if (!std::isfinite(value)) return value;
  if (std::fabs(value - min) > 1e6 * period) value = min + std::fmod(value - min, period);
  while (value > max) value -= period;
  while (value < min) value += period;
  return value;
}
