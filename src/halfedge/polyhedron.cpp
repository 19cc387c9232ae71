/*
 * Creates, removes, looks up and checks the elements of a half-edge mesh. Adding a face builds its
 * closed loop of half-edges but no twins; finalize() pairs those later. Every add and erase keeps
 * an element's index equal to its place in its list, which the lookups and checks rely on. Erasing
 * a single element leaves links to it in place, so whole faces go through eraseFacesInOrder, which
 * clears them.
 */
#include "polyhedron.h"

#include <algorithm>

#include "loopset.h"

// The elements were built by placement new in pool storage, so each is destroyed through its own
// pool.
Polyhedron::~Polyhedron() {
  for (Face* f : _faces) _facePool.destroy(f);
  for (HalfEdge* he : _halfEdges) _halfEdgePool.destroy(he);
  for (Vertex* v : _vertices) _vertexPool.destroy(v);
}

Vertex* Polyhedron::addVertex(const Vector3Df& position) {
  Vertex* v = new (_vertexPool.allocate()) Vertex(position, numVertices());
  _vertices.push_back(v);
  return v;
}

void Polyhedron::loadVertices(const std::vector<float>& verts) {
  zx_check(0 == verts.size() % 3, "0 == verts.size()%3");
  // Replacing vertices would leave the faces on destroyed ones.
  zx_check(_vertices.empty(), "_vertices.empty()");
  for (size_t i = 0; i < verts.size() / 3; ++i) {
    addVertex(Vector3Df(&verts[3 * i]));
    zx_check(!_vertices[i]->edge(), "!_vertices[i]->edge()");
  }
}

Face* Polyhedron::addFace(const std::vector<int>& corners) {
  for (int c : corners) zx_check((c >= 0) && (c < numVertices()), "( c >= 0 ) && ( c < numVertices() )");
  Face* f = new (_facePool.allocate()) Face(numFaces());
  _faces.push_back(f);
  const size_t nc = corners.size();
  if (nc == 0) return f;
  const size_t first = _halfEdges.size();
  // Half-edge i runs from corner i to corner i + 1 and stores only its end. Corners 4, 7, 9 give
  // half-edges ending at 7, 9 and 4, and vertex 4 gets the first of them as its outgoing edge.
  for (size_t i = 0; i < nc; ++i) {
    HalfEdge* he = new (_halfEdgePool.allocate()) HalfEdge(_vertices[corners[(i + 1) % nc]], f, numHalfEdges());
    _halfEdges.push_back(he);
    _vertices[corners[i]]->_edge = he;
  }
  // The last half-edge ends at corners[0], so a walk from edge() that reads dst() lists the
  // corners in the given order.
  f->_edge = _halfEdges.back();
  zx_check(nc == _halfEdges.size() - first, "nc == edges.size()");
  for (size_t i = 0; i < nc; ++i) _halfEdges[first + i]->_next = _halfEdges[first + (i + 1) % nc];
  return f;
}

Face* Polyhedron::addFace(int a, int b, int c) { return addFace(std::vector<int>{a, b, c}); }

void Polyhedron::linkVerticesToEdges() {
  for (Vertex* v : _vertices) v->_edge = nullptr;
  for (HalfEdge* he : _halfEdges) {
    zx_check(he->next(), "he->next()");
    // The next half-edge starts where this one ends, so the vertex gets an outgoing edge. A vertex
    // in no loop keeps null.
    he->dst()->_edge = he->next();
  }
}

// Takes constant time by moving the last element: erasing index 1 of 5 puts element 4 at place 1
// with index 1. If the element is itself the last, it is written over itself and then popped. The
// element must be in the list.
template <class T>
void Polyhedron::removeFromList(std::vector<T*>& list, elementPool<T>& pool, T* element) {
  T* last = list.back();
  list[element->_index] = last;
  last->_index = element->_index;
  list.pop_back();
  pool.destroy(element);
}

void Polyhedron::erase(Vertex* v) { removeFromList(_vertices, _vertexPool, v); }
void Polyhedron::erase(HalfEdge* he) { removeFromList(_halfEdges, _halfEdgePool, he); }
void Polyhedron::erase(Face* f) { removeFromList(_faces, _facePool, f); }

HalfEdge* Polyhedron::edge(int a, int b) {
  if (a < 0 || a >= numVertices()) return nullptr;
  return _vertices[a]->edgeTo(b);
}

const HalfEdge* Polyhedron::edge(int a, int b) const { return const_cast<Polyhedron*>(this)->edge(a, b); }

Face* Polyhedron::_face(const std::vector<int>& corners) {
  zx_check(corners.size() >= 2, "corners.size() >= 2");
  const HalfEdge* he = edge(corners[0], corners[1]);
  return he ? he->face() : nullptr;
}

template <class T>
static bool holds(const std::vector<T*>& list, const T* element) {
  // Compares one slot instead of searching, but reads the element, so it must still be alive.
  const int i = element->index();
  return i >= 0 && i < int(list.size()) && list[i] == element;
}

bool Polyhedron::contains(const Vertex* v) const { return holds(_vertices, v); }
bool Polyhedron::contains(const HalfEdge* he) const { return holds(_halfEdges, he); }
bool Polyhedron::contains(const Face* f) const { return holds(_faces, f); }

int Polyhedron::numHoles() const {
  return int(std::count_if(_faces.begin(), _faces.end(), [](const Face* f) { return f->hole(); }));
}

void Polyhedron::insertAdjacentFaces(Vertex* v, std::set<Face*>& faces) {
  zx_check(v->edge(), "he");
  Vertex::edge_circulator e(v);
  const Vertex::edge_circulator start = e;
  do {
    zx_check(e->face(), "f");
    faces.insert(e->face());
    ++e;
  } while (e != start);
}

bool Polyhedron::check(bool holesFilled) const {
  for (size_t i = 0; i < _vertices.size(); ++i) {
    const Vertex* V = _vertices[i];
    zx_check(V->index() == (int)i, "V->index() == ( int ) i");
    zx_check(V->check(holesFilled), "V->check ( holesFilled )");
  }
  for (const HalfEdge* he : _halfEdges) {
    zx_check(holds(_halfEdges, he), "_halfEdges[he->index() ] == *it");
    zx_check(he->check(holesFilled), "he->check ( holesFilled )");
    if (holesFilled)
      zx_check(!he->face()->hole() || !he->twin()->face()->hole(), "!he->face()->hole() || !he->twin()->face()->hole()");
  }
  for (const Face* f : _faces) {
    zx_check(holds(_faces, f), "f == _faces[f->index() ]");
    // A face without half-edges has no loop to test.
    if (!f->edge()) continue;
    const HalfEdge* eit = f->edge();
    zx_check(eit->face() == f, "( *eit )->face() == f");
    // Broken next() links can enter a cycle that misses the first half-edge. With a, b, c, b the
    // mark moves to b at the first step, and the third step meets it again.
    walkGuard<const HalfEdge*> visited(eit);
    for (eit = eit->next(); eit != f->edge(); eit = eit->next()) {
      zx_check(eit->face() == f, "( *eit )->face() == f");
      zx_check(visited.step(eit), "visited.end() == visited.find ( *eit )");
    }
  }
  return true;
}

void eraseFaces(Polyhedron* mesh, const std::set<Face*>& faces) {
  std::vector<Face*> ordered(faces.begin(), faces.end());
  std::sort(ordered.begin(), ordered.end(), [](const Face* a, const Face* b) { return a->index() < b->index(); });
  eraseFacesInOrder(mesh, ordered);
}

void eraseFacesInOrder(Polyhedron* mesh, const std::vector<Face*>& ordered) {
  for (Face* f : ordered) {
    HalfEdge* he = f->edge();
    // Counted beforehand, because the loop cannot be walked back to a half-edge already destroyed.
    // On the last turn next is that first half-edge, and only its address is compared.
    for (int n = he ? f->size() : 0; n > 0; --n) {
      HalfEdge* next = he->next();
      if (he->twin()) he->twin()->setTwin(nullptr);
      // The vertex's outgoing edge is about to go, so it is cleared here and replaced after all
      // faces are gone.
      if (he->dst()->edge() == next) he->dst()->setEdge(nullptr);
      mesh->erase(he);
      he = next;
    }
    mesh->erase(f);
  }
  // Runs last so that no vertex gets a half-edge still to be erased. The twin of an incoming
  // half-edge leaves the vertex, as its edge must.
  for (int i = 0; i < mesh->numHalfEdges(); ++i) {
    HalfEdge* he = mesh->halfEdge(i);
    if (!he->dst()->edge() && he->twin()) he->dst()->setEdge(he->twin());
  }
}

void insertAdjacentFaces(Polyhedron* mesh, std::set<Face*>& faces, const std::set<const Vertex*>& vertices) {
  // Scans all half-edges instead of turning around each vertex, so it needs no twins.
  for (int i = 0; i < mesh->numHalfEdges(); ++i) {
    HalfEdge* he = mesh->halfEdge(i);
    if (!vertices.count(he->dst())) continue;
    zx_check(he->face(), "f");
    faces.insert(he->face());
  }
}
