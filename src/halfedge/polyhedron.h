#ifndef ZARVIX_POLYHEDRON_H
#define ZARVIX_POLYHEDRON_H

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "elementpool.h"
#include "face.h"
#include "halfedge.h"
#include "vector3.h"
#include "vertex.h"

// A half-edge polygon mesh. It owns its faces, half-edges and vertices;
// each list holds at position i the element with index i. Elements never
// move in memory, and removing one moves the last element of its list into
// the freed place.
//
// A mesh is first built (vertices and faces added, no twins), then
// finalize() pairs the twins and closes every opening with hole faces.
class Polyhedron {
public:
  Polyhedron() = default;
  Polyhedron(const Polyhedron&) = delete;
  Polyhedron& operator=(const Polyhedron&) = delete;
  ~Polyhedron();

  int numVertices() const { return int(_vertices.size()); }
  int numHalfEdges() const { return int(_halfEdges.size()); }
  int numFaces() const { return int(_faces.size()); }
  Vertex* vertex(int i) { return _vertices[i]; }
  const Vertex* vertex(int i) const { return _vertices[i]; }
  HalfEdge* halfEdge(int i) { return _halfEdges[i]; }
  const HalfEdge* halfEdge(int i) const { return _halfEdges[i]; }
  Face* face(int i) { return _faces[i]; }
  const Face* face(int i) const { return _faces[i]; }

  Vertex* addVertex(const Vector3Df& position);
  // Three floats per vertex; only for a mesh without vertices.
  void loadVertices(const std::vector<float>& verts);
  // A face over the listed vertex indices, its loop in the listed order.
  Face* addFace(const std::vector<int>& corners);
  Face* addFace(int a, int b, int c);
  // Pairs the twins and closes the openings; afterwards check(true) holds.
  void finalize();
  // Closes the openings with hole faces, without any consistency check.
  void closeSurface();
  void linkVerticesToEdges();

  // Removes one element; no link of any other element changes.
  void erase(Vertex* v);
  void erase(HalfEdge* he);
  void erase(Face* f);

  HalfEdge* edge(int a, int b);
  const HalfEdge* edge(int a, int b) const;
  // The face of the half-edge from corners[0] to corners[1], or null.
  Face* _face(const std::vector<int>& corners);

  bool contains(const Vertex* v) const;
  bool contains(const HalfEdge* he) const;
  bool contains(const Face* f) const;
  int numHoles() const;
  bool faceIsHole(const Face* f) const { return f->hole(); }
  void insertAdjacentFaces(Vertex* v, std::set<Face*>& faces);

  bool check(bool holesFilled) const;

private:
  // The twin pairing of finalize: each edge group by its vertex pair.
  void pairTwins();
  // Pairs the four, six or more half-edges of one edge by the angular
  // order of their faces about it.
  static void pairByAngle(const std::vector<HalfEdge*>& group);
  template <class T>
  static void removeFromList(std::vector<T*>& list, elementPool<T>& pool, T* element);

  std::vector<Face*> _faces;
  std::vector<HalfEdge*> _halfEdges;
  std::vector<Vertex*> _vertices;
  elementPool<Face> _facePool;
  elementPool<HalfEdge> _halfEdgePool;
  elementPool<Vertex> _vertexPool;
};

// Removes the faces with all their half-edges and repairs the links around
// them; vertices stay. The faces go in index order, so the renumbering does
// not depend on where they lie in memory.
void eraseFaces(Polyhedron* mesh, const std::set<Face*>& faces);
// The same for faces listed once each, in index order.
void eraseFacesInOrder(Polyhedron* mesh, const std::vector<Face*>& ordered);
// Inserts every face that has a corner in the vertex set.
void insertAdjacentFaces(Polyhedron* mesh, std::set<Face*>& faces, const std::set<const Vertex*>& vertices);
// Every half-edge without twin, under (source index, destination index).
void findUnmatchedHalfEdges(Polyhedron* mesh, std::map<std::pair<int, int>, HalfEdge*>& connections);
// Closes the openings whose half-edges the map lists with hole faces; the
// map is empty afterwards.
void closeSurface(Polyhedron* mesh, std::map<std::pair<int, int>, HalfEdge*>& connections);

#endif
