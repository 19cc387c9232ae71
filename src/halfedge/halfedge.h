#ifndef ZARVIX_HALFEDGE_H
#define ZARVIX_HALFEDGE_H

#include <cstdint>

#include "vector3.h"

class Face;
class Polyhedron;
class Vertex;

// A directed edge of one face loop. It keeps neither its source nor its
// predecessor: src() reads the twin, prev() walks the loop.
class HalfEdge {
public:
  Vertex* dst() const { return _dst; }
  Face* face() const { return _face; }
  HalfEdge* twin() const { return _twin; }
  HalfEdge* next() const { return _next; }
  int index() const { return _index; }
  void setTwin(HalfEdge* he) { _twin = he; }

  Vertex* src() const { return _twin->_dst; }
  HalfEdge* prev() const;
  Vector3Df tangent() const;
  Vector3Df midpoint() const;
  Vector3Df normal() const;
  bool isBoundary() const;
  bool check(bool holesFilled = true) const;

private:
  friend class Polyhedron;
  HalfEdge(Vertex* dst, Face* face, int index)
      : _dst(dst), _face(face), _twin(nullptr), _next(nullptr), _index(index) {}

  Vertex* _dst;
  Face* _face;
  HalfEdge* _twin;
  HalfEdge* _next;
  int32_t _index;
};

#endif
