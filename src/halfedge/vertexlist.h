#ifndef ZARVIX_VERTEXLIST_H
#define ZARVIX_VERTEXLIST_H

#include <map>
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
  std::map<Vector3Df, int> positions;
  std::vector<float> coords;
  int count;
  Polyhedron* mesh;
};

#endif
