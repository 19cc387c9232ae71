#ifndef ZARVIX_FACE_H
#define ZARVIX_FACE_H

#include <cstdint>

#include "vector3.h"

class HalfEdge;
class Polyhedron;
class Vertex;

// Face flag bits.
constexpr int32_t FACE_PARITY = 0x01;     // checkerboard bit of the face's cell
constexpr int32_t FACE_VARIABLE = 0x02;   // outer face of a variable cell
constexpr int32_t FACE_AUXILIARY = 0x08;  // set with FACE_BEVEL or FACE_GAP on the face mesher's strips
constexpr int32_t FACE_BEVEL = 0x10;      // bevel (chamfer) face
constexpr int32_t FACE_GAP = 0x20;        // band joining two filled neighbour cells across the gap
constexpr int32_t FACE_VISITED = 0x40;    // visit mark of a modifier's walk

// A closed loop of half-edges. The tags flags, cell, facet and color are
// the meshers' and modifiers' business; the mesh never reads them.
class Face {
public:
  HalfEdge* edge() const { return _edge; }
  bool hole() const { return _hole; }
  void setHole(bool hole) { _hole = hole; }
  int index() const { return _index; }

  int size() const;
  Vector3Df centroid() const;
  // Unit normal from the first three corners.
  Vector3Df normal() const;
  bool contains(const HalfEdge* he) const;
  bool contains(const Vertex* v) const;
  HalfEdge* toVertex(int idx) const;
  HalfEdge* toVertex(const Vertex* v) const;
  HalfEdge* fromVertex(int idx) const;
  HalfEdge* fromVertex(const Vertex* v) const;
  bool adjacent(const Face* f) const;
  bool degenerate() const;

private:
  friend class Polyhedron;
  explicit Face(int index) : _edge(nullptr), _hole(false), _index(index) {}

  // The first half-edge of the loop, from edge() on, for which the
  // predicate holds, or null after a full turn.
  template <class Pred>
  HalfEdge* findInLoop(Pred pred, const char* emptyText) const;

  HalfEdge* _edge;
  bool _hole;
  int32_t _index;

public:
  int32_t flags = 0;
  int32_t cell = 0;
  int32_t facet = 0;
  uint8_t color = 0;
};

#endif
