/*
 * Welds equal corners by hashing their coordinate bits, and appends each new position to the
 * coordinates and the mesh together so that both share one index.
 */
#include "vertexlist.h"

#include <cmath>
#include <cstring>

#include "polyhedron.h"

vertexList_c::positionKey_s vertexList_c::keyOf(float x, float y, float z) {
  positionKey_s k;
  const float c[3] = {x + 0.0f, y + 0.0f, z + 0.0f};  // -0 + 0 is 0
  std::memcpy(k.bits, c, sizeof k.bits);
  return k;
}

size_t vertexList_c::positionHash_s::operator()(const positionKey_s& k) const {
  uint64_t h = k.bits[0];
  h = h * 0x9E3779B97F4A7C15ULL ^ k.bits[1];
  h = h * 0x9E3779B97F4A7C15ULL ^ k.bits[2];
  return size_t(h * 0x9E3779B97F4A7C15ULL >> 16);
}

int vertexList_c::get(float x, float y, float z) {
  // A coordinate that is not a number equals nothing, itself included.
  zx_check(!std::isnan(x) && !std::isnan(y) && !std::isnan(z), "!std::isnan(x) && !std::isnan(y) && !std::isnan(z)");
  // The current count becomes the new index only if the key is absent; the first corner gets 0,
  // and repeating it returns 0 without touching the mesh.
  const auto [it, added] = positions.try_emplace(keyOf(x, y, z), count);
  if (!added) return it->second;
  coords.insert(coords.end(), {x, y, z});
  mesh->addVertex(Vector3Df(x, y, z));
  return count++;
}
