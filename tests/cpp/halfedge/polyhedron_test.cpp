/*
 * Builds small meshes by hand and checks that a Polyhedron's indices, links and geometry hold
 * while faces and vertices are added, looked up, erased and finalized. Adding a face sets up its
 * own loop, but twins come only with finalize, so the tests that step round a vertex or ask about
 * neighbours finalize first. The erasure tests run a shared link check on the damaged mesh, then
 * finalize it to see the openings closed. Misuse is tested by comparing the text of the failed
 * check, so rewording a condition in the library breaks these tests too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "mesh_fixtures.h"
#include "polyhedron.h"

namespace {

// Every list holds at position i the element with index i, every link
// points into the mesh, twins are symmetric and each vertex's edge()
// leaves it.
void expectConsistentLinks(Polyhedron& m) {
  for (int i = 0; i < m.numVertices(); ++i) {
    Vertex* v = m.vertex(i);
    // The ASSERT lines leave only this helper, not the test that called it; they stop the walk
    // before a bad link is followed further.
    ASSERT_EQ(v->index(), i);
    ASSERT_TRUE(m.contains(v));
    if (v->edge()) {
      ASSERT_TRUE(m.contains(v->edge()));
      // An edge leaves v exactly when the half-edge before it in its loop ends at v; this needs no
      // twin, so it also works on an open mesh.
      EXPECT_EQ(v->edge()->prev()->dst(), v);
    }
  }
  for (int i = 0; i < m.numHalfEdges(); ++i) {
    HalfEdge* he = m.halfEdge(i);
    ASSERT_EQ(he->index(), i);
    ASSERT_TRUE(m.contains(he));
    ASSERT_TRUE(m.contains(he->face()));
    ASSERT_TRUE(m.contains(he->next()));
    ASSERT_TRUE(m.contains(he->dst()));
    // A missing twin is allowed, because erasing a face leaves its neighbours' half-edges open
    // until the next finalize.
    if (he->twin()) {
      ASSERT_TRUE(m.contains(he->twin()));
      EXPECT_EQ(he->twin()->twin(), he);
    }
  }
  for (int i = 0; i < m.numFaces(); ++i) {
    Face* f = m.face(i);
    ASSERT_EQ(f->index(), i);
    ASSERT_TRUE(m.contains(f));
    const HalfEdge* he = f->edge();
    // The loop enters f->edge() before testing anything, so the mesh must hold no face without
    // corners.
    do {
      EXPECT_EQ(he->face(), f);
      he = he->next();
    } while (he != f->edge());
  }
}

// The caller owns the returned mesh. Its corner i has the bits of i as coordinates, so 0 and 7 are
// opposite corners and 0 and 1 share an edge along x.
Polyhedron* finalizedCube() {
  Polyhedron* m = new Polyhedron;
  addUnitCube(*m);
  m->finalize();
  return m;
}

}  // namespace

TEST(Polyhedron, AddFaceLinksTheLoopInListedOrder) {
  Polyhedron m;
  for (int i = 0; i < 4; ++i) m.addVertex(Vector3Df(float(i), float(i * i), 0));
  Face* empty = m.addFace({});
  EXPECT_EQ(empty->edge(), nullptr);
  EXPECT_EQ(empty->index(), 0);
  // The loop runs 2 -> 0 -> 1 -> 2, and the face's edge is the closing one, 1 -> 2.
  Face* f = m.addFace(2, 0, 1);
  EXPECT_EQ(f->index(), 1);
  EXPECT_FALSE(f->hole());
  EXPECT_EQ(f->flags | f->cell | f->facet | f->color, 0);
  ASSERT_EQ(m.numHalfEdges(), 3);
  EXPECT_EQ(f->edge()->dst()->index(), 2);  // ends at the first listed corner
  EXPECT_EQ(f->edge()->next()->dst()->index(), 0);
  EXPECT_EQ(f->edge()->next()->next()->dst()->index(), 1);
  EXPECT_EQ(f->edge()->prev()->dst()->index(), 1);
  EXPECT_EQ(m.vertex(2)->edge(), f->edge()->next());  // 2's edge leaves it inside f
  // A vertex used by two faces keeps its edge in the face added last.
  Face* g = m.addFace(0, 3, 2);
  EXPECT_EQ(m.vertex(0)->edge()->face(), g);
  EXPECT_EQ(m.vertex(1)->edge()->face(), f);
  EXPECT_EQ(m.vertex(3)->edge()->face(), g);
  EXPECT_EQ(f->size(), 3);
  EXPECT_TRUE(f->contains(m.vertex(0)));
  EXPECT_FALSE(f->contains(m.vertex(3)));
  EXPECT_TRUE(g->contains(m.vertex(0)->edge()));
  // toVertex gives the half-edge ending at the corner, here 2 -> 0, and fromVertex the one leaving
  // it, 0 -> 1.
  EXPECT_EQ(f->toVertex(0)->dst()->index(), 0);
  EXPECT_EQ(f->fromVertex(0)->dst()->index(), 1);
  EXPECT_EQ(f->toVertex(m.vertex(3)), nullptr);
  EXPECT_EQ(f->fromVertex(3), nullptr);
  // Four vertices exist, so 4 is the first index out of range.
  EXPECT_EQ(failedCheck([&] { m.addFace(0, 1, 4); }), "( c >= 0 ) && ( c < numVertices() )");
  EXPECT_EQ(failedCheck([&] { empty->size(); }), "*e");
  EXPECT_EQ(failedCheck([&] { empty->degenerate(); }), "*eit");
  EXPECT_EQ(failedCheck([&] { empty->normal(); }), "he");
}

TEST(Polyhedron, EraseMovesTheLastElementIntoTheFreedPlace) {
  Polyhedron m;
  Vertex* a = m.addVertex(Vector3Df(0, 0, 0));
  Vertex* b = m.addVertex(Vector3Df(1, 0, 0));
  Vertex* c = m.addVertex(Vector3Df(2, 0, 0));
  m.erase(c);  // the last: nothing renumbered
  EXPECT_EQ(m.numVertices(), 2);
  EXPECT_EQ(b->index(), 1);
  c = m.addVertex(Vector3Df(2, 0, 0));
  m.erase(a);  // the first of three: the third moves to 0
  EXPECT_EQ(m.numVertices(), 2);
  // Vertex pointers outlive the renumbering while indices do not: c is the same object, now found
  // at 0 instead of 2.
  EXPECT_EQ(m.vertex(0), c);
  EXPECT_EQ(c->index(), 0);
  EXPECT_EQ(b->index(), 1);
}

TEST(Polyhedron, LookupsAndMembership) {
  Polyhedron m, other;
  addUnitCube(m);
  addUnitCube(other);
  m.finalize();
  EXPECT_EQ(m.edge(-1, 0), nullptr);
  EXPECT_EQ(m.edge(m.numVertices(), 0), nullptr);
  const HalfEdge* e01 = m.edge(0, 1);
  ASSERT_NE(e01, nullptr);
  EXPECT_EQ(e01->dst()->index(), 1);
  EXPECT_EQ(e01->src()->index(), 0);
  EXPECT_EQ(m.edge(0, 7), nullptr);
  // Corner order picks the side: 0 -> 1 runs in the -y face and 1 -> 0 in the -z face, whose
  // normal the next line confirms.
  EXPECT_EQ(m._face({0, 1}), e01->face());
  EXPECT_EQ(m._face({1, 0})->normal() * Vector3Df(0, 0, -1), 1.0f);
  EXPECT_EQ(m._face({0, 7}), nullptr);
  EXPECT_EQ(failedCheck([&] { m._face({0}); }), "corners.size() >= 2");
  // Same indices, other mesh.
  EXPECT_FALSE(m.contains(other.vertex(0)));
  EXPECT_FALSE(m.contains(other.halfEdge(3)));
  EXPECT_FALSE(m.contains(other.face(2)));
  EXPECT_TRUE(m.contains(m.face(2)));
  std::set<Face*> around;
  m.insertAdjacentFaces(m.vertex(7), around);
  EXPECT_EQ(around.size(), 3u);
  std::set<Face*> touching;
  insertAdjacentFaces(&m, touching, std::set<const Vertex*>{m.vertex(0), m.vertex(7)});
  // Corners 0 and 7 touch three faces each and share none, which makes all six.
  EXPECT_EQ(touching.size(), 6u);
  Polyhedron lone;
  lone.addVertex(Vector3Df());
  EXPECT_EQ(failedCheck([&] { lone.insertAdjacentFaces(lone.vertex(0), around); }), "he");
}

TEST(Polyhedron, LoadVerticesWantsTriplesAndAnEmptyMesh) {
  Polyhedron m;
  EXPECT_EQ(failedCheck([&] { m.loadVertices(std::vector<float>(7)); }), "0 == verts.size()%3");
  m.loadVertices({1, 2, 3, 4, 5, 6});
  ASSERT_EQ(m.numVertices(), 2);
  EXPECT_EQ(m.vertex(1)->index(), 1);
  EXPECT_EQ(m.vertex(1)->position(), Vector3Df(4, 5, 6));
  EXPECT_EQ(m.vertex(0)->edge(), nullptr);
  m.addVertex(Vector3Df());
  m.addFace(0, 1, 2);
  // Loading again would leave the face on vertices that are gone.
  EXPECT_EQ(failedCheck([&] { m.loadVertices({0, 0, 0}); }), "_vertices.empty()");
  // The refused load must leave the mesh as it was, with its three vertices and the face still
  // linked to them.
  EXPECT_EQ(m.numVertices(), 3);
  EXPECT_EQ(m.face(0)->edge()->dst(), m.vertex(0));
}

TEST(Polyhedron, FinalizedCubeGeometry) {
  std::unique_ptr<Polyhedron> m(finalizedCube());
  EXPECT_EQ(m->numHoles(), 0);
  EXPECT_TRUE(m->check(true));
  for (int i = 0; i < m->numVertices(); ++i) {
    const Vertex* v = m->vertex(i);
    EXPECT_EQ(v->valence(), 3);
    EXPECT_FALSE(v->isBoundary());
    // The corner's normal points out along the diagonal.
    const Vector3Df out = v->position() * 2 - Vector3Df(1, 1, 1);
    // The vector out has entries of +1 or -1 and length sqrt(3), so its product with a unit normal
    // reaches sqrt(3) only when both point the same way.
    EXPECT_NEAR(v->normal() * out, std::sqrt(3.0), 1e-6) << i;
  }
  for (int i = 0; i < m->numFaces(); ++i) {
    const Face* f = m->face(i);
    EXPECT_FALSE(f->degenerate());
    for (int j = 0; j < m->numFaces(); ++j) {
      // Products of cube normals are 1, 0 or -1, so -0.5 singles out the opposite face; the four
      // perpendicular ones are the neighbours.
      const bool opposite = f->normal() * m->face(j)->normal() < -0.5f;
      EXPECT_EQ(f->adjacent(m->face(j)), i != j && !opposite) << i << " " << j;
    }
    const Vector3Df c = f->centroid();
    EXPECT_NEAR((c - Vector3Df(0.5f, 0.5f, 0.5f)) * f->normal(), 0.5, 1e-7);
  }
  const HalfEdge* e = m->edge(0, 1);
  EXPECT_EQ(e->tangent(), Vector3Df(1, 0, 0));
  EXPECT_EQ(e->midpoint(), Vector3Df(0.5f, 0, 0));
  EXPECT_FALSE(e->isBoundary());
  // A corner normal such as (-1, -1, -1) / sqrt(3) gives 2 / sqrt(3), about 1.155; the averaged
  // direction of the two faces, (0, -1, -1) / sqrt(2), would give about 1.414 instead.
  EXPECT_NEAR(e->normal() * Vector3Df(0, -1, -1), 2 / std::sqrt(3.0), 1e-6);
  Vertex* v0 = m->vertex(0);
  EXPECT_EQ(v0->edgeTo(1), e);
  EXPECT_EQ(v0->edgeTo(7), nullptr);
  EXPECT_TRUE(v0->adjacent(m->vertex(4)));
  EXPECT_FALSE(v0->adjacent(m->vertex(7)));
  EXPECT_EQ(v0->edgeAdjacentTo(e->face()), e);
  // Walking one way and back.
  Vertex::edge_circulator c(v0);
  const Vertex::edge_circulator start = c;
  ++c;
  EXPECT_NE(c, start);
  --c;
  EXPECT_EQ(c, start);
}

TEST(Polyhedron, FaceAndVertexEdgeCases) {
  Polyhedron m;
  m.addVertex(Vector3Df(0, 0, 0));
  m.addVertex(Vector3Df(1, 1, 1));
  m.addVertex(Vector3Df(2, 2, 2));
  m.addVertex(Vector3Df(9, 9, 5));
  m.addVertex(Vector3Df());
  // The three corners lie on one line, so they span no plane and the normal comes out as
  // not-a-number.
  const Face* line = m.addFace(0, 1, 2);
  EXPECT_EQ(failedCheck([&] { line->normal(); }), "!std::isnan(N.x())");
  // A quadrilateral's normal comes from its first three corners alone.
  Polyhedron q;
  for (const Vector3Df& p : {Vector3Df(0, 0, 0), Vector3Df(1, 0, 0), Vector3Df(1, 1, 0), Vector3Df(0, 1, 7)})
    q.addVertex(p);
  EXPECT_EQ(q.addFace({0, 1, 2, 3})->normal(), Vector3Df(0, 0, 1));
  const Vertex* isolated = m.vertex(4);
  // A vertex in no face gets neutral answers here instead of a failed check: zero normal, valence
  // 0, on the boundary.
  EXPECT_EQ(isolated->normal(), Vector3Df());
  EXPECT_EQ(isolated->valence(), 0);
  EXPECT_TRUE(isolated->isBoundary());
  EXPECT_EQ(isolated->edgeTo(0), nullptr);
  // Before finalizing, a circulator step has no twin to go by.
  Vertex::edge_circulator c(m.vertex(0));
  EXPECT_EQ(failedCheck([&] { ++c; }), "twin()");
}

TEST(Polyhedron, LinkVerticesToEdgesFollowsTheHighestIncomingHalfEdge) {
  Polyhedron m;
  for (int i = 0; i < 4; ++i) m.addVertex(Vector3Df(float(i), float(i % 2), float(i / 2)));
  const Face* f = m.addFace(0, 1, 2);
  const Face* g = m.addFace(2, 1, 3);
  // Cleared first because addFace had already left this vertex's edge in g; without the reset the
  // test could pass with no relinking at all.
  m.vertex(1)->setEdge(nullptr);
  m.linkVerticesToEdges();
  // 1 is reached last by g's half-edge 2 -> 1, followed by 1 -> 3.
  EXPECT_EQ(m.vertex(1)->edge()->face(), g);
  EXPECT_EQ(m.vertex(1)->edge()->dst()->index(), 3);
  EXPECT_EQ(m.vertex(0)->edge()->face(), f);
}

TEST(Polyhedron, EraseFacesRepairsTheLinksAround) {
  std::unique_ptr<Polyhedron> m(finalizedCube());
  Face* top = m->_face({4, 5});
  eraseFaces(m.get(), {top});
  EXPECT_EQ(m->numFaces(), 5);
  // The cube's 24 half-edges lose the four of the top face, and the four that were their twins are
  // left open.
  EXPECT_EQ(m->numHalfEdges(), 20);
  EXPECT_EQ(m->numVertices(), 8);
  int open = 0;
  for (int i = 0; i < m->numHalfEdges(); ++i) open += m->halfEdge(i)->twin() == nullptr;
  EXPECT_EQ(open, 4);
  expectConsistentLinks(*m);
  stderrOf([&] { m->finalize(); });
  EXPECT_EQ(m->numHoles(), 1);
}

// Random removals keep every list's index invariant and every link inside
// the mesh; finalizing afterwards closes what they opened.
TEST(Polyhedron, RandomFaceErasureKeepsTheInvariants) {
  // The fixed seed makes every run draw the same faces.
  std::mt19937 rng(14);
  for (int round = 0; round < 20; ++round) {
    Polyhedron m;
    // Cubes stand 2 apart with a gap of 1, so they share no vertex: 64 vertices and 48 faces. Cube
    // 5, for example, starts at (2, 0, 2).
    for (int b = 0; b < 8; ++b) addUnitCube(m, Vector3Df(float(b % 2) * 2, float(b / 2 % 2) * 2, float(b / 4) * 2));
    m.finalize();
    std::set<Face*> doomed;
    // Between 1 and 20, well below the 48 faces, so the draw of distinct faces below can finish.
    const int count = 1 + int(rng() % 20);
    while (int(doomed.size()) < count) doomed.insert(m.face(int(rng() % unsigned(m.numFaces()))));
    const int facesBefore = m.numFaces(), halfEdgesBefore = m.numHalfEdges();
    int removedHalfEdges = 0;
    // The sizes are summed before the erasure, while the doomed faces still belong to the mesh.
    for (const Face* f : doomed) removedHalfEdges += f->size();
    eraseFaces(&m, doomed);
    EXPECT_EQ(m.numFaces(), facesBefore - count);
    EXPECT_EQ(m.numHalfEdges(), halfEdgesBefore - removedHalfEdges);
    EXPECT_EQ(m.numVertices(), 64);
    expectConsistentLinks(m);
    EXPECT_TRUE(m.check(false));
    stderrOf([&] { m.finalize(); });
    EXPECT_TRUE(m.check(true));
    // This needs some cube to lose part of its faces but not all six, since a cube removed whole
    // leaves no open edge. Keep that in mind when changing the seed or the counts.
    EXPECT_GE(m.numHoles(), 1);
    expectConsistentLinks(m);
  }
}

// Removal order follows the faces' indices, so the result does not depend
// on where the faces lie in memory.
TEST(Polyhedron, EraseFacesGoesInIndexOrder) {
  Polyhedron m;
  addUnitCube(m);
  // Keeps the faces under their first numbers, since m.face(i) changes its meaning with each
  // erasure.
  std::vector<Face*> f;
  for (int i = 0; i < m.numFaces(); ++i) f.push_back(m.face(i));
  eraseFaces(&m, {f[0]});  // f5 moves to index 0, ahead of f2
  eraseFaces(&m, {f[5], f[2]});
  // f5 goes first and f4 takes index 0; then f2 goes and f3 takes index 2.
  ASSERT_EQ(m.numFaces(), 3);
  // The order shows in the result: taking f2 before f5 would leave f3, f1, f4 instead of f4, f1,
  // f3.
  EXPECT_EQ(m.face(0), f[4]);
  EXPECT_EQ(m.face(1), f[1]);
  EXPECT_EQ(m.face(2), f[3]);
}
