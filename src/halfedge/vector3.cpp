#include "vector3.h"

#include <cstdio>

double normalize(double min, double max, double value) {
  const double period = max - min;
  if (!(period > 0)) {
    fprintf(stderr, "%s: min > max in \"normalize\" function\n", __FILE__);
    return value;
  }
  while (value > max) value -= period;
  while (value < min) value += period;
  return value;
}
