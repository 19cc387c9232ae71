#ifndef ZARVIX_MESH_DIGEST_H
#define ZARVIX_MESH_DIGEST_H

// A fingerprint of everything a mesh holds: vertex positions bit for bit,
// every half-edge's links and every face's loop and tags, in list order.
// Two meshes with one digest are, for all practical purposes, the same.
#include <cstdint>
#include <cstring>

#include "polyhedron.h"

namespace meshtest {

class meshDigest_c {
public:
  explicit meshDigest_c(const Polyhedron& m) {
    add(m.numVertices());
    for (int i = 0; i < m.numVertices(); i++) {
      const Vector3Df& p = m.vertex(i)->position();
      for (int a = 0; a < 3; a++) add(bitsOf(p[a]));
      add(indexOf(m.vertex(i)->edge()));
    }
    add(m.numHalfEdges());
    for (int i = 0; i < m.numHalfEdges(); i++) {
      const HalfEdge* he = m.halfEdge(i);
      add(he->dst()->index());
      add(he->face()->index());
      add(indexOf(he->twin()));
      add(indexOf(he->next()));
    }
    add(m.numFaces());
    for (int i = 0; i < m.numFaces(); i++) {
      const Face* f = m.face(i);
      add(indexOf(f->edge()));
      add(f->hole());
      add(f->flags);
      add(f->cell);
      add(f->facet);
      add(f->color);
    }
  }
  uint64_t value() const { return h; }

private:
  static int64_t indexOf(const HalfEdge* he) { return he ? he->index() : -1; }
  static uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  }
  // FNV-1a over the eight bytes of each value.
  void add(int64_t v) {
    for (int b = 0; b < 8; b++) {
      h ^= uint64_t(v >> (8 * b)) & 0xff;
      h *= 0x100000001b3ULL;
    }
  }
  uint64_t h = 0xcbf29ce484222325ULL;
};

}  // namespace meshtest

#endif
