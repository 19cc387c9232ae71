#ifndef ZARVIX_VERTEXLIST_H
#define ZARVIX_VERTEXLIST_H

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "vector3.h"

class Polyhedron;

// Turns corner positions into vertex indices of one mesh, welding corners
// whose coordinates are exactly equal as floats; there is no tolerance.
// Meant for a new, empty mesh that nothing else adds vertices to.
class vertexList_c {
public:
  explicit vertexList_c(Polyhedron* mesh) : count(0), mesh(mesh) {}
  vertexList_c(const vertexList_c&) = delete;
  vertexList_c& operator=(const vertexList_c&) = delete;

  // The index of the vertex at (x, y, z), made on first request.
  int get(float x, float y, float z);
  // The welded positions in index order, three floats per vertex.
  const std::vector<float>& getCoords() const { return coords; }

private:
  // A position by the bits of its coordinates, -0 taken as 0: two keys are
  // equal exactly when neither position is less than the other.
  struct positionKey_s {
    uint32_t bits[3];
    bool operator==(const positionKey_s& o) const {
      return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
    }
  };
  struct positionHash_s {
    size_t operator()(const positionKey_s& k) const;
  };
  static positionKey_s keyOf(float x, float y, float z);

  // A hash map: a mesher asks for every corner of every face, and an
  // ordered map's walk down its tree dominated building large meshes.
  std::unordered_map<positionKey_s, int, positionHash_s> positions;
  std::vector<float> coords;
  int count;
  Polyhedron* mesh;
};

#endif
