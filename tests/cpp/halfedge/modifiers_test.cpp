#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "mesh_fixtures.h"
#include "modifiers.h"
#include "polyhedron.h"
#include "vertexlist.h"

namespace {

typedef std::pair<double, double> point2;

double faceArea(const Face* f) {
  const Vector3Df p0 = f->edge()->dst()->position();
  Vector3Df sum;
  for (const HalfEdge* he = f->edge()->next(); he->next() != f->edge(); he = he->next())
    sum += (he->dst()->position() - p0) ^ (he->next()->dst()->position() - p0);
  return sum.module() / 2;
}

double totalArea(const Polyhedron& m) {
  double a = 0;
  for (int i = 0; i < m.numFaces(); ++i) a += faceArea(m.face(i));
  return a;
}

// A grid of n x n unit squares in the plane z = 0, facing up, without the
// squares that skip names; each square gets flags, cell and colour of its
// own.
void addSquareGrid(Polyhedron& m, int n, const std::vector<int>& skip = {}) {
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) m.addVertex(Vector3Df(float(x), float(y), 0));
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int c = x + n * y;
      if (std::find(skip.begin(), skip.end(), c) != skip.end()) continue;
      const int v = x + (n + 1) * y;
      Face* f = m.addFace({v, v + 1, v + n + 2, v + n + 1});
      f->flags = FACE_PARITY * ((x + y) % 2);
      f->cell = c;
      f->facet = 3;
      f->color = uint8_t(c + 1);
    }
}

void expectAllTriangles(const Polyhedron& m) {
  for (int i = 0; i < m.numFaces(); ++i) EXPECT_EQ(m.face(i)->size(), 3) << i;
}

}  // namespace

TEST(MergeCoplanarFaces, EmptyMeshGivesEmptyMesh) {
  Polyhedron m;
  std::unique_ptr<Polyhedron> r(mergeCoplanarFaces(m));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->numFaces() + r->numVertices(), 0);
}

TEST(MergeCoplanarFaces, TwoTrianglesOfASquareStayTwoOnItsCorners) {
  Polyhedron m;
  addSquareGrid(m, 1);
  eraseFaces(&m, {m.face(0)});
  m.addFace(0, 1, 3);
  m.addFace(0, 3, 2);
  stderrOf([&] { m.finalize(); });
  std::unique_ptr<Polyhedron> r(mergeCoplanarFaces(m));
  EXPECT_EQ(r->numFaces(), 2);
  EXPECT_EQ(r->numVertices(), 4);
  expectAllTriangles(*r);
  EXPECT_DOUBLE_EQ(totalArea(*r), 1.0);
  // New vertices are numbered in the first triangle's corner order.
  const HalfEdge* he = r->face(0)->edge();
  for (int k = 0; k < 3; ++k, he = he->next()) EXPECT_EQ(he->dst()->index(), k);
  // Not finalized: no twins yet, and the hole face is not copied.
  EXPECT_EQ(r->halfEdge(0)->twin(), nullptr);
  EXPECT_EQ(stderrOf([&] { r->finalize(); }), "closeSurface with 4 unmatched half-edges\n");
}

TEST(MergeCoplanarFaces, FanAroundAnInnerVertexLosesTheVertex) {
  Polyhedron m;
  addSquareGrid(m, 2);
  stderrOf([&] { m.finalize(); });
  std::unique_ptr<Polyhedron> r(mergeCoplanarFaces(m));
  expectAllTriangles(*r);
  EXPECT_EQ(r->numVertices(), 8);  // the centre (1, 1) is gone
  EXPECT_EQ(r->numFaces(), 6);     // 8 outline corners, triangulated
  EXPECT_DOUBLE_EQ(totalArea(*r), 4.0);
  // Every triangle carries the tags of the region's first face.
  for (int i = 0; i < r->numFaces(); ++i) {
    const Face* f = r->face(i);
    EXPECT_EQ(f->cell, 0);
    EXPECT_EQ(f->color, 1);
    EXPECT_EQ(f->flags, 0);
    EXPECT_EQ(f->facet, 3);
    EXPECT_EQ(f->normal(), Vector3Df(0, 0, 1));
  }
}

TEST(MergeCoplanarFaces, RingAroundASquareOpeningIsBridged) {
  Polyhedron m;
  addSquareGrid(m, 3, {4});  // the middle square left out
  stderrOf([&] { m.finalize(); });
  std::unique_ptr<Polyhedron> r(mergeCoplanarFaces(m));
  expectAllTriangles(*r);
  // The outline's 12 + 4 corners, two of them twice on the bridge.
  EXPECT_EQ(r->numVertices(), 16);
  EXPECT_EQ(r->numFaces(), 16);
  EXPECT_DOUBLE_EQ(totalArea(*r), 8.0);
}

// The surface of a 3 x 3 x 3 block: each side's nine squares become one
// region, triangulated over its twelve outline corners; the sides still meet
// corner to corner, so the result closes again with the same volume.
TEST(MergeCoplanarFaces, BlockSurfaceStaysClosed) {
  Polyhedron m;
  vertexList_c list(&m);
  const int n = 3;
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        int v[8];
        for (int i = 0; i < 8; ++i) v[i] = list.get(float(x + (i & 1)), float(y + (i >> 1 & 1)), float(z + (i >> 2)));
        const auto faces = boxFaces(v);
        const bool outer[6] = {z == 0, z == n - 1, y == 0, y == n - 1, x == 0, x == n - 1};
        for (int f = 0; f < 6; ++f)
          if (outer[f]) m.addFace(faces[f]);
      }
  m.finalize();
  std::unique_ptr<Polyhedron> r(mergeCoplanarFaces(m));
  expectAllTriangles(*r);
  // Of the 56 surface corners, the four inside each side are gone.
  EXPECT_EQ(r->numVertices(), 32);
  EXPECT_EQ(stderrOf([&] { r->finalize(); }), "");
  EXPECT_EQ(r->numHoles(), 0);
  double volume = 0;
  for (int i = 0; i < r->numFaces(); ++i) {
    const HalfEdge* he = r->face(i)->edge();
    const Vector3Df a = he->dst()->position(), b = he->next()->dst()->position(), c = he->next()->next()->dst()->position();
    volume += double(a * (b ^ c)) / 6;
  }
  EXPECT_NEAR(volume, 27.0, 1e-9);
}

TEST(MergeCoplanarFaces, CubeFacesAreNotOneRegion) {
  Polyhedron m;
  addUnitCube(m);
  stderrOf([&] { m.finalize(); });
  std::unique_ptr<Polyhedron> r(mergeCoplanarFaces(m));
  // Single faces are copied as they are, corners in the same order.
  ASSERT_EQ(r->numFaces(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(r->face(i)->size(), 4);
    EXPECT_EQ(r->face(i)->normal(), m.face(i)->normal());
  }
  EXPECT_EQ(r->numVertices(), 8);
}

TEST(MergeCoplanarFaces, PlaneAndNormalTolerances) {
  struct {
    float lift;  // of the far corners of the second square
    bool merged;
  } cases[] = {{0, true}, {9e-6f, true}, {2e-5f, false}, {-2e-5f, false}};
  for (const auto& c : cases) {
    Polyhedron m;
    for (int i = 0; i < 6; ++i) m.addVertex(Vector3Df(float(i % 3), float(i / 3), i % 3 == 2 ? c.lift : 0));
    m.addFace({0, 1, 4, 3});
    m.addFace({1, 2, 5, 4});
    stderrOf([&] { m.finalize(); });
    std::unique_ptr<Polyhedron> r(mergeCoplanarFaces(m));
    EXPECT_EQ(r->face(0)->size() == 3, c.merged) << c.lift;
  }
  // A flat pillow of two squares facing up and their two reversed copies:
  // neighbours that face opposite ways in one plane are never one region.
  Polyhedron m;
  for (int i = 0; i < 6; ++i) m.addVertex(Vector3Df(float(i % 3), float(i / 3), 0));
  m.addFace({0, 1, 4, 3});
  m.addFace({1, 2, 5, 4});
  m.addFace({3, 4, 1, 0});
  m.addFace({4, 5, 2, 1});
  EXPECT_EQ(stderrOf([&] { m.finalize(); }), "");
  std::unique_ptr<Polyhedron> r(mergeCoplanarFaces(m));
  EXPECT_EQ(r->numFaces(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r->face(i)->size(), 4);
}

TEST(MergeCoplanarFaces, RegionOfNegativeAreaIsCopied) {
  Polyhedron m;
  const float corners[][2] = {{2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}, {3, 2}, {3, 1}, {4, 0}, {4, 2}};
  for (const auto& c : corners) m.addVertex(Vector3Df(c[0], c[1], 0));
  Face* l1 = m.addFace({0, 1, 2, 3, 4, 5});
  Face* l2 = m.addFace({6, 7, 0, 5, 8, 9});
  l1->color = 5;
  l2->cell = 9;
  stderrOf([&] { m.finalize(); });
  ASSERT_EQ(l1->normal(), Vector3Df(0, 0, -1));
  std::unique_ptr<Polyhedron> r(mergeCoplanarFaces(m));
  ASSERT_EQ(r->numFaces(), 2);
  for (int i = 0; i < 2; ++i) {
    const Face* in = m.face(i);
    const Face* out = r->face(i);
    ASSERT_EQ(out->size(), 6);
    EXPECT_EQ(out->color, in->color);
    EXPECT_EQ(out->cell, in->cell);
    const HalfEdge* a = in->edge();
    const HalfEdge* b = out->edge();
    for (int k = 0; k < 6; ++k, a = a->next(), b = b->next()) EXPECT_EQ(a->dst()->position(), b->dst()->position());
  }
}

TEST(MergeCoplanarFaces, HoleFacesAreLeftOut) {
  Polyhedron m;
  addSquareGrid(m, 1);
  stderrOf([&] { m.finalize(); });
  ASSERT_EQ(m.numHoles(), 1);
  std::unique_ptr<Polyhedron> r(mergeCoplanarFaces(m));
  EXPECT_EQ(r->numFaces(), 1);
  EXPECT_FALSE(r->face(0)->hole());
}

TEST(EarClipTriangulate, ClipsConvexCornersAndGivesUpOnALine) {
  const std::vector<point2> points{{0, 0}, {1, 0}, {0, 1}, {2, 0}};
  std::vector<int> triangle{0, 1, 2}, triangles;
  EXPECT_TRUE(earClipTriangulate(triangle, points, triangles, 1e-12, 1e-7));
  EXPECT_EQ(triangles, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(triangle.size(), 2u);
  std::vector<int> clockwise{0, 2, 1}, none;
  EXPECT_FALSE(earClipTriangulate(clockwise, points, none, 1e-12, 1e-7));
  EXPECT_TRUE(none.empty());
  std::vector<int> line{0, 1, 3};
  EXPECT_FALSE(earClipTriangulate(line, points, none, 1e-12, 1e-7));
  EXPECT_EQ(line.size(), 3u);
  // A concave L: the reflex corner is never an ear's tip.
  const std::vector<point2> l{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  std::vector<int> poly{0, 1, 2, 3, 4, 5}, tris;
  EXPECT_TRUE(earClipTriangulate(poly, l, tris, 1e-12, 1e-7));
  ASSERT_EQ(tris.size(), 12u);
  double area = 0;
  for (size_t t = 0; t < tris.size(); t += 3) {
    const point2 &U = l[tris[t]], &V = l[tris[t + 1]], &W = l[tris[t + 2]];
    area += ((V.first - U.first) * (W.second - U.second) - (V.second - U.second) * (W.first - U.first)) / 2;
  }
  EXPECT_DOUBLE_EQ(area, 3.0);
}

TEST(ScalePolyhedron, ScalesPositionsOnly) {
  Polyhedron m;
  addUnitCube(m, Vector3Df(0.1f, 0.7f, 1.3f));
  stderrOf([&] { m.finalize(); });
  std::vector<Vector3Df> before;
  for (int i = 0; i < m.numVertices(); ++i) before.push_back(m.vertex(i)->position());
  scalePolyhedron(m, 1);
  for (int i = 0; i < m.numVertices(); ++i)
    EXPECT_EQ(std::memcmp(&before[i], &m.vertex(i)->position(), sizeof(Vector3Df)), 0);
  scalePolyhedron(m, 2, 1, 1);
  for (int i = 0; i < m.numVertices(); ++i) {
    EXPECT_EQ(m.vertex(i)->position().x(), before[i].x() * 2);
    EXPECT_EQ(m.vertex(i)->position().y(), before[i].y());
    EXPECT_EQ(m.vertex(i)->position().z(), before[i].z());
  }
  scalePolyhedron(m, 0.5f);
  EXPECT_EQ(m.vertex(7)->position().z(), before[7].z() * 0.5f);
  EXPECT_TRUE(m.check(true));
}
