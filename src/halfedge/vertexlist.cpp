#include "vertexlist.h"

#include <cmath>

#include "polyhedron.h"

int vertexList_c::get(float x, float y, float z) {
  // The map's order is undefined once a key that is not a number is in it.
  zx_check(!std::isnan(x) && !std::isnan(y) && !std::isnan(z), "!std::isnan(x) && !std::isnan(y) && !std::isnan(z)");
  const Vector3Df v(x, y, z);
  const auto it = positions.lower_bound(v);
  if (it != positions.end() && !(v < it->first)) return it->second;
  coords.insert(coords.end(), {x, y, z});
  positions.emplace_hint(it, v, count);
  mesh->addVertex(v);
  return count++;
}
