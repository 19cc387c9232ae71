#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "mesh_fixtures.h"
#include "polyhedron.h"
#include "twinpairing.h"

namespace {

// The faces' half-edges on the edge between vertices a and b.
std::vector<HalfEdge*> halfEdgesOn(Polyhedron& m, int a, int b) {
  std::vector<HalfEdge*> result;
  for (int i = 0; i < m.numHalfEdges(); ++i) {
    HalfEdge* he = m.halfEdge(i);
    const int s = he->prev()->dst()->index(), d = he->dst()->index();
    if ((s == a && d == b) || (s == b && d == a)) result.push_back(he);
  }
  return result;
}

// A random right-handed orthonormal frame.
void randomFrame(std::mt19937& rng, Vector3Df& e1, Vector3Df& e2, Vector3Df& e3) {
  std::normal_distribution<float> n;
  e3 = Vector3Df(n(rng), n(rng), n(rng));
  e3.normalize();
  e1 = e3.perpendicular();
  e2 = e3 ^ e1;
}

}  // namespace

TEST(Finalize, ClosedCubePairsEveryEdgeAndAddsNothing) {
  Polyhedron m;
  addUnitCube(m);
  EXPECT_EQ(stderrOf([&] { m.finalize(); }), "");
  EXPECT_EQ(m.numFaces(), 6);
  EXPECT_EQ(m.numHoles(), 0);
  for (int i = 0; i < m.numHalfEdges(); ++i) {
    const HalfEdge* he = m.halfEdge(i);
    EXPECT_EQ(he->twin()->dst(), he->prev()->dst());
  }
  // Finalizing again pairs the same way.
  EXPECT_EQ(stderrOf([&] { m.finalize(); }), "");
  EXPECT_TRUE(m.check(true));
}

TEST(Finalize, SingleTriangleGetsAReversedHoleTriangle) {
  Polyhedron m;
  for (int i = 0; i < 3; ++i) m.addVertex(Vector3Df(float(i == 1), float(i == 2), 0));
  m.addFace(0, 1, 2);
  EXPECT_EQ(stderrOf([&] { m.finalize(); }), "closeSurface with 3 unmatched half-edges\n");
  EXPECT_EQ(m.numFaces(), 2);
  EXPECT_EQ(m.numHalfEdges(), 6);
  EXPECT_EQ(m.numHoles(), 1);
  const Face* hole = m.face(1);
  EXPECT_TRUE(hole->hole());
  EXPECT_EQ(hole->normal(), Vector3Df(0, 0, -1));
  EXPECT_TRUE(m.vertex(0)->isBoundary());
  EXPECT_TRUE(m.edge(0, 1)->isBoundary());
}

TEST(Finalize, OpenBoxGetsOneHoleQuadrilateral) {
  Polyhedron m;
  int v[8];
  for (int i = 0; i < 8; ++i) v[i] = m.addVertex(Vector3Df(float(i & 1), float(i >> 1 & 1), float(i >> 2)))->index();
  const auto faces = boxFaces(v);
  for (size_t f = 0; f < faces.size(); ++f)
    if (f != 1) m.addFace(faces[f]);
  EXPECT_EQ(stderrOf([&] { m.finalize(); }), "closeSurface with 4 unmatched half-edges\n");
  ASSERT_EQ(m.numFaces(), 6);
  const Face* hole = m.face(5);
  EXPECT_TRUE(hole->hole());
  EXPECT_EQ(hole->size(), 4);
  EXPECT_EQ(hole->normal(), Vector3Df(0, 0, 1));
  const HalfEdge* he = hole->edge();
  do {
    EXPECT_FALSE(he->twin()->face()->hole());
    he = he->next();
  } while (he != hole->edge());
}

TEST(Finalize, TwoCubesOnOneEdgePairWithinEachCube) {
  Polyhedron m;
  // The cubes share the corners (1, 1, 0) and (1, 1, 1).
  const std::vector<int> a = addUnitCube(m);
  int v[8];
  for (int i = 0; i < 8; ++i) {
    const int x = 1 + (i & 1), y = 1 + (i >> 1 & 1), z = i >> 2;
    v[i] = (x == 1 && y == 1) ? a[3 + 4 * z] : m.addVertex(Vector3Df(float(x), float(y), float(z)))->index();
  }
  for (const auto& f : boxFaces(v)) m.addFace(f);
  EXPECT_EQ(stderrOf([&] { m.finalize(); }), "");
  const std::vector<HalfEdge*> shared = halfEdgesOn(m, a[3], a[7]);
  ASSERT_EQ(shared.size(), 4u);
  for (const HalfEdge* he : shared) {
    EXPECT_EQ(he->twin()->dst(), he->prev()->dst());
    // Each cube closes on itself: both faces of a pair lie in one cube.
    EXPECT_EQ(he->face()->index() < 6, he->twin()->face()->index() < 6);
  }
  EXPECT_EQ(m.numHoles(), 0);
  EXPECT_TRUE(m.check(true));
}

// Four or six boxes around one edge, in random directions and at random
// angles: each twin pair on the edge joins faces that are neighbours in the
// angular order about it, and the surface closes without holes.
TEST(Finalize, BoxesAroundOneEdgePairAngularNeighbours) {
  std::mt19937 rng(8120);
  std::uniform_real_distribution<float> unit(0, 1);
  for (int round = 0; round < 200; ++round) {
    const int boxes = round % 2 ? 6 : 4;
    Vector3Df e1, e2, e3;
    randomFrame(rng, e1, e2, e3);
    if (round % 5 == 0) {  // the edge along a coordinate axis, either way
      const int axis = round / 5 % 3;
      const float s = round / 15 % 2 ? -1.0f : 1.0f;
      e3 = Vector3Df(axis == 0 ? s : 0, axis == 1 ? s : 0, axis == 2 ? s : 0);
      e1 = e3.perpendicular();
      e2 = e3 ^ e1;
    }
    // Sector k spans [start, end] about the edge; gaps in between.
    std::vector<float> cuts;
    for (int k = 0; k < 2 * boxes; ++k) cuts.push_back(unit(rng) * 6.2831853f);
    std::sort(cuts.begin(), cuts.end());
    Polyhedron m;
    const int p = m.addVertex(Vector3Df(0.25f, -0.5f, 0.75f))->index();
    const int q = m.addVertex(m.vertex(p)->position() + e3 * 1.5f)->index();
    std::map<const Face*, float> faceAngle;
    int added = 0;
    for (int k = 0; k < boxes; ++k) {
      float start = cuts[2 * k], end = cuts[2 * k + 1];
      if (end - start < 0.05f || end - start > 3.0f) continue;  // keep the boxes proper
      const Vector3Df a = (e1 * std::cos(start) + e2 * std::sin(start)) * (0.5f + unit(rng));
      const Vector3Df b = (e1 * std::cos(end) + e2 * std::sin(end)) * (0.5f + unit(rng));
      int v[8];
      for (int i = 0; i < 8; ++i) {
        if ((i & 3) == 0) {
          v[i] = i ? q : p;
          continue;
        }
        const Vector3Df pos =
            m.vertex(i & 4 ? q : p)->position() + a * float(i & 1) + b * float(i >> 1 & 1);
        v[i] = m.addVertex(pos)->index();
      }
      const int first = m.numFaces();
      for (const auto& f : boxFaces(v)) m.addFace(f);
      faceAngle[m.face(first + 2)] = start;  // the face along a
      faceAngle[m.face(first + 4)] = end;    // the face along b
      ++added;
    }
    if (added < 2) continue;
    ASSERT_EQ(stderrOf([&] { m.finalize(); }), "") << round;
    EXPECT_EQ(m.numHoles(), 0);
    std::vector<float> order;
    for (const auto& fa : faceAngle) order.push_back(fa.second);
    std::sort(order.begin(), order.end());
    const std::vector<HalfEdge*> shared = halfEdgesOn(m, p, q);
    ASSERT_EQ(int(shared.size()), 2 * added);
    for (const HalfEdge* he : shared) {
      const auto at = [&](const Face* f) { return int(std::find(order.begin(), order.end(), faceAngle[f]) - order.begin()); };
      const int i = at(he->face()), j = at(he->twin()->face());
      const int n = int(order.size());
      EXPECT_TRUE((i + 1) % n == j || (j + 1) % n == i) << "round " << round << ": " << i << " and " << j;
      EXPECT_EQ(he->twin()->dst(), he->prev()->dst());
    }
  }
}

TEST(Finalize, ReportsMalformedEdgesAndLoops) {
  {  // three faces on one edge
    Polyhedron m;
    for (int i = 0; i < 5; ++i) m.addVertex(Vector3Df(float(i), float(i * i), float(i % 2)));
    m.addFace(0, 1, 2);
    m.addFace(1, 0, 3);
    m.addFace(0, 1, 4);
    EXPECT_EQ(failedCheck([&] { m.finalize(); }), "0");
  }
  {  // a corner named twice in a row, or apart
    Polyhedron m;
    for (int i = 0; i < 4; ++i) m.addVertex(Vector3Df(float(i), float(i * i), 0));
    m.addFace({0, 0, 1});
    EXPECT_EQ(failedCheck([&] { m.finalize(); }), "! ( * dst() == * prev()->dst() )");
    Polyhedron n;
    for (int i = 0; i < 4; ++i) n.addVertex(Vector3Df(float(i), float(i * i), 0));
    n.addFace({0, 1, 0, 2});
    EXPECT_EQ(failedCheck([&] { n.finalize(); }), "iVisited.end() == iVisited.find ( e->dst()->index() )");
  }
}

TEST(Finalize, SameDirectionFacesArePairedThenRejected) {
  Polyhedron n;
  const std::vector<int> v = addUnitCube(n);
  // Turn one face around: its edges now run the same way as its neighbours'.
  Polyhedron flipped;
  for (int i = 0; i < 8; ++i) flipped.addVertex(n.vertex(i)->position());
  const auto faces = boxFaces(v.data());
  for (size_t f = 0; f < faces.size(); ++f) {
    std::vector<int> c = faces[f];
    if (f == 0) std::reverse(c.begin(), c.end());
    flipped.addFace(c);
  }
  // Pairing takes them as twins; only the final check finds the fault.
  EXPECT_EQ(failedCheck([&] { EXPECT_EQ(stderrOf([&] { flipped.finalize(); }), ""); }),
            "prev()->dst() == twin()->next()->src()");
  EXPECT_EQ(flipped.numFaces(), 6);
  for (int i = 0; i < flipped.numHalfEdges(); ++i) EXPECT_NE(flipped.halfEdge(i)->twin(), nullptr);
}

TEST(CloseSurface, OpeningThroughOneVertexTwiceGivesTwoHoleFaces) {
  Polyhedron m;
  m.addVertex(Vector3Df(0, 0, 0));
  for (int i = 0; i < 4; ++i) m.addVertex(Vector3Df(float(i < 2 ? 1 : -1), float(i % 2 ? 1 : -1) * (i < 2 ? 1 : -1), 0));
  m.addFace(0, 1, 2);
  m.addFace(0, 3, 4);
  EXPECT_EQ(stderrOf([&] { m.finalize(); }), "closeSurface with 6 unmatched half-edges\n");
  EXPECT_EQ(m.numHoles(), 2);
  EXPECT_EQ(m.numFaces(), 4);
  EXPECT_EQ(m.face(2)->size(), 3);
  EXPECT_EQ(m.face(3)->size(), 3);
}

TEST(CloseSurface, MemberFormClosesWithoutChecks) {
  Polyhedron m;
  for (int i = 0; i < 3; ++i) m.addVertex(Vector3Df(float(i == 1), float(i == 2), 0));
  m.addFace(0, 1, 2);
  EXPECT_EQ(stderrOf([&] { m.closeSurface(); }), "closeSurface with 3 unmatched half-edges\n");
  EXPECT_EQ(m.numHoles(), 1);
  EXPECT_EQ(stderrOf([&] { m.closeSurface(); }), "");
  std::map<std::pair<int, int>, HalfEdge*> open;
  findUnmatchedHalfEdges(&m, open);
  EXPECT_TRUE(open.empty());
}

// A turn around a vertex whose twins lead round a closed fan never meets an
// open half-edge; it stops at the second visit instead of going round for
// ever.
TEST(CloseSurface, TurnRoundAClosedFanFails) {
  Polyhedron m;
  m.addVertex(Vector3Df(0, 0, 0));
  m.addVertex(Vector3Df(1, 0, 0));
  m.addVertex(Vector3Df(0, 1, 0));
  m.addVertex(Vector3Df(0, 0, 1));
  m.addVertex(Vector3Df(1, 1, 1));
  const Face* t1 = m.addFace(0, 1, 2);
  const Face* t2 = m.addFace(0, 3, 4);
  const Face* t3 = m.addFace(0, 4, 3);
  // t2 and t3 make a closed two-sided pillow.
  for (HalfEdge* he : {t2->edge(), t2->edge()->next(), t2->edge()->next()->next()}) {
    HalfEdge* other = t3->fromVertex(he->dst());
    he->setTwin(other);
    other->setTwin(he);
  }
  // A stray one-way link from t1's edge into 0 leads into the pillow.
  HalfEdge* into0 = t1->toVertex(0);
  into0->setTwin(t2->fromVertex(0));
  std::map<std::pair<int, int>, HalfEdge*> open{{{0, 1}, t1->fromVertex(0)}};
  EXPECT_EQ(failedCheck([&] { stderrOf([&] { closeSurface(&m, open); }); }), "turn.end() == turn.find ( he )");
}

// The first half-edge's angle is the reference, also when it is exactly -1.
TEST(Finalize, AngularReferenceOfMinusOneIsAReference) {
  float du = std::cos(1.0f), dv = -std::sin(1.0f);
  bool found = std::atan2(dv, du) == -1.0f;
  for (int k = 0; k < 64 && !found; ++k) {
    dv = std::nextafter(dv, k % 2 ? 0.0f : -1.0f);
    found = std::atan2(dv, du) == -1.0f;
  }
  ASSERT_TRUE(found);
  Polyhedron m;
  const int p = m.addVertex(Vector3Df(0, 0, 0))->index();
  const int q = m.addVertex(Vector3Df(0, 0, 1))->index();
  // Box A spans the angles -1 to 0.5, box B 2 to 3 about the z axis.
  std::vector<std::vector<int>> faces[2];
  const float spans[2][2] = {{-1, 0.5f}, {2, 3}};
  for (int k = 0; k < 2; ++k) {
    const Vector3Df a = k == 0 ? Vector3Df(du, dv, 0) : Vector3Df(std::cos(spans[k][0]), std::sin(spans[k][0]), 0);
    const Vector3Df b(std::cos(spans[k][1]), std::sin(spans[k][1]), 0);
    int v[8];
    for (int i = 0; i < 8; ++i)
      v[i] = (i & 3) == 0 ? (i ? q : p)
                          : m.addVertex(m.vertex(i & 4 ? q : p)->position() + a * float(i & 1) + b * float(i >> 1 & 1))
                                ->index();
    faces[k] = boxFaces(v);
  }
  // The edge's two lowest half-edges come from A's face at -1 and from B,
  // so a lost reference would give both angle 0.
  m.addFace(faces[0][2]);
  m.addFace(faces[1][2]);
  for (int k = 0; k < 2; ++k)
    for (int f = 0; f < 6; ++f)
      if (f != 2) m.addFace(faces[k][f]);
  const std::vector<HalfEdge*> shared = halfEdgesOn(m, p, q);
  ASSERT_EQ(shared.size(), 4u);
  EXPECT_EQ(shared[0]->face(), m.face(0));
  EXPECT_EQ(stderrOf([&] { m.finalize(); }), "");
  // Faces 0 and 2 to 6 are box A's, 1 and 7 to 11 box B's; each box closes
  // on itself.
  const auto inA = [](const Face* f) { return f->index() == 0 || (f->index() >= 2 && f->index() <= 6); };
  for (const HalfEdge* he : shared) EXPECT_EQ(inA(he->twin()->face()), inA(he->face()));
}

TEST(TwinPairing, ProjectionsOntoTheCoordinatePlanes) {
  float u, v;
  projectOntoXY(Vector3Df(1, 2, 3), Vector3Df(1, 1, 1), u, v);
  EXPECT_EQ(u, -2.0f);
  EXPECT_EQ(v, -1.0f);
  projectOntoZX(Vector3Df(1, 2, 3), Vector3Df(1, 1, 1), u, v);
  EXPECT_EQ(u, 1.0f);
  EXPECT_EQ(v, -1.0f);
  projectOntoYZ(Vector3Df(1, 2, 3), Vector3Df(1, 1, 1), u, v);
  EXPECT_EQ(u, 1.0f);
  EXPECT_EQ(v, 2.0f);
  EXPECT_TRUE((heInfo{nullptr, 0.5f} < heInfo{nullptr, 1.0f}));
  EXPECT_FALSE((heInfo{nullptr, 1.0f} < heInfo{nullptr, 1.0f}));
}
