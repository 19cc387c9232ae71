// Hole filling of the face mesher's wireframe meshes: the merged strips of
// two cells and of an L-tromino, marking without merging, open and circular
// strip walks, and the same result whatever the elements' addresses.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gridtype.h"
#include "holefilling.h"
#include "mesh_test_support.h"
#include "polyhedron.h"
#include "voxel.h"

namespace {

using Mesh = std::unique_ptr<Polyhedron>;

constexpr int MERGED_FLAT = FACE_VISITED | FACE_GAP | FACE_BEVEL;  // strip flags without FACE_AUXILIARY

std::unique_ptr<voxel_c> coloured(unsigned sx, unsigned sy, const std::vector<meshtest::Cell>& cells) {
  static const gridType_c gt(gridType_c::GRID_CUBES);
  auto v = meshtest::emptyShape(gt, sx, sy, 1);
  unsigned colour = 1;
  for (const auto& c : cells) v->set(c[0], c[1], c[2], voxel_type(colour++ << 2 | voxel_c::FILLED));
  return v;
}

// The unfilled wireframe input of a shape, as the wireframe view builds it.
Mesh wireframeInput(const voxel_c& v) { return Mesh(v.getMeshInternal(0.03, 0.005, false)); }

std::vector<const Face*> facesWith(const Polyhedron& m, int flags) {
  std::vector<const Face*> r;
  for (int i = 0; i < m.numFaces(); i++)
    if ((m.face(i)->flags & ~FACE_PARITY) == flags) r.push_back(m.face(i));
  return r;
}

TEST(HoleFilling, TheStripsBetweenTwoCellsBecomeOneQuadrilateralEach) {
  auto v = coloured(2, 1, {{0, 0, 0}, {1, 0, 0}});
  Mesh m = wireframeInput(*v);
  fillPolyhedronHoles(*m, true);
  const auto merged = facesWith(*m, MERGED_FLAT);
  ASSERT_EQ(merged.size(), 4u);
  for (const Face* f : merged) {
    EXPECT_EQ(f->size(), 4);
    EXPECT_EQ(f->facet, -1);
    EXPECT_EQ(f->color, 1);  // the first plain face that reached the strip
    EXPECT_NEAR(f->centroid().x(), 1, 1e-6);
    // It lies in the plane of the two faces it joins.
    const Vector3Df n = f->normal();
    EXPECT_NEAR(std::fabs(n.y()) + std::fabs(n.z()), 1, 1e-6);
  }
  // No gap band is left; the bevels between two faces of one cell stay.
  EXPECT_TRUE(facesWith(*m, FACE_VISITED | FACE_AUXILIARY | FACE_GAP).empty());
  EXPECT_EQ(facesWith(*m, FACE_VISITED | FACE_AUXILIARY | FACE_BEVEL).size(), 16u);
  EXPECT_TRUE(m->check(true));
  EXPECT_EQ(m->numHoles(), 0);
}

TEST(HoleFilling, AnLTrominoMergesItsFlatStripsAndKeepsTheConcaveOnes) {
  auto v = coloured(2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  Mesh m = wireframeInput(*v);
  fillPolyhedronHoles(*m, true);
  // Top and bottom of both joints, the front of one and the side of the other.
  const auto merged = facesWith(*m, MERGED_FLAT);
  EXPECT_EQ(merged.size(), 6u);
  for (const Face* f : merged) EXPECT_EQ(f->color, 1);
  // The two strips across the inner corner keep their gap bands.
  EXPECT_EQ(facesWith(*m, FACE_VISITED | FACE_AUXILIARY | FACE_GAP).size(), 2u);
  EXPECT_TRUE(m->check(true));
  EXPECT_EQ(m->numHoles(), 0);
}

// Merged quadrilaterals that join a plain face of each of two cells.
int joinsOfCells(const Polyhedron& m, int flags, int cellA, int cellB) {
  int n = 0;
  for (const Face* f : facesWith(m, flags)) {
    bool a = false, b = false;
    const HalfEdge* e = f->edge();
    do {
      const Face* g = e->twin()->face();
      if (g->facet >= 0) {
        a |= g->cell == cellA;
        b |= g->cell == cellB;
      }
      e = e->next();
    } while (e != f->edge());
    n += a && b;
  }
  return n;
}

TEST(HoleFilling, AJoinAtAConvexAngleKeepsTheAuxiliaryBit) {
  // The centre tetrahedron of a unit cube and a corner one, across their
  // shared face: each of its edges joins two outer faces at an angle.
  gridType_c gt(gridType_c::GRID_TETRA_5);
  auto v = meshtest::emptyShape(gt, 3, 3, 3);
  v->setState(1, 1, 1, voxel_c::FILLED);
  v->setState(2, 0, 0, voxel_c::FILLED);
  Mesh m(v->getWireframeMesh());
  const int centre = int(v->getIndex(1, 1, 1)), corner = int(v->getIndex(2, 0, 0));
  EXPECT_EQ(joinsOfCells(*m, MERGED_FLAT | FACE_AUXILIARY, centre, corner), 3);
  EXPECT_EQ(joinsOfCells(*m, MERGED_FLAT, centre, corner), 0);
  EXPECT_TRUE(m->check(true));
}

TEST(HoleFilling, WithoutMergingStripsAreOnlyMarkedAndRecoloured) {
  auto v = coloured(2, 1, {{0, 0, 0}, {1, 0, 0}});
  Mesh m = wireframeInput(*v);
  const int before = m->numFaces();
  fillPolyhedronHoles(*m, false);
  EXPECT_EQ(m->numFaces(), before);
  int visited = 0;
  for (int i = 0; i < m->numFaces(); i++) {
    const Face* f = m->face(i);
    if (!(f->flags & FACE_VISITED)) continue;
    visited++;
    EXPECT_TRUE(f->flags & (FACE_BEVEL | FACE_GAP));
    // The strips beside the second cell's own faces were reached from them.
    if (f->cell == 1 && (f->flags & FACE_BEVEL) && f->centroid().x() > 1.5f) {
      EXPECT_EQ(f->color, 2);
    }
  }
  // Every edge quadrilateral and gap band; no corner triangle.
  EXPECT_EQ(visited, 2 * 12 + 4);
  EXPECT_TRUE(m->check(true));
}

TEST(HoleFilling, AMeshWithoutFacesStaysEmpty) {
  Polyhedron m;
  testing::internal::CaptureStderr();
  fillPolyhedronHoles(m, true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(m.numFaces(), 0);
}

// The half-edge of the top gap band of two cells that leads into the second
// cell's bevel face.
HalfEdge* topBandEdgeTowardsCell1(Polyhedron& m) {
  for (int i = 0; i < m.numHalfEdges(); i++) {
    HalfEdge* h = m.halfEdge(i);
    const Face* f = h->face();
    if (!(f->flags & FACE_GAP) || f->centroid().z() < 0.9f) continue;
    const Face* other = h->twin()->face();
    if ((other->flags & FACE_BEVEL) && other->cell == 1) return h;
  }
  return nullptr;
}

TEST(HoleFilling, AStripWalkStopsAtAnOpenEdgeAndLeavesTheStripUnmerged) {
  auto v = coloured(2, 1, {{0, 0, 0}, {1, 0, 0}});
  Mesh m = wireframeInput(*v);
  HalfEdge* h = topBandEdgeTowardsCell1(*m);
  ASSERT_NE(h, nullptr);
  h->twin()->setTwin(nullptr);
  h->setTwin(nullptr);
  fillPolyhedronHoles(*m, true);
  EXPECT_EQ(facesWith(*m, MERGED_FLAT).size(), 3u);
  // The open pair is joined again before the holes are filled.
  EXPECT_TRUE(m->check(true));
  EXPECT_EQ(m->numHoles(), 0);
}

TEST(HoleFilling, AStripWalkThatComesRoundStops) {
  auto v = coloured(2, 1, {{0, 0, 0}, {1, 0, 0}});
  Mesh m = wireframeInput(*v);
  HalfEdge* h = topBandEdgeTowardsCell1(*m);
  ASSERT_NE(h, nullptr);
  // Send the walk from the first cell back into the first bevel face: the
  // twin no longer answers, so the walk would go round for ever.
  const HalfEdge* entry = h->next()->next();
  h->setTwin(entry->twin()->next()->next());
  fillPolyhedronHoles(*m, true);
  EXPECT_EQ(facesWith(*m, MERGED_FLAT).size(), 3u);
  EXPECT_TRUE(m->check(true));
}

struct FaceRecord {
  std::vector<int> corners;
  int flags;
  uint8_t color;
  bool operator==(const FaceRecord&) const = default;
};

std::vector<FaceRecord> records(const Polyhedron& m) {
  std::vector<FaceRecord> r;
  for (int i = 0; i < m.numFaces(); i++) {
    FaceRecord f{{}, m.face(i)->flags, m.face(i)->color};
    const HalfEdge* e = m.face(i)->edge();
    do {
      f.corners.push_back(e->dst()->index());
      e = e->next();
    } while (e != m.face(i)->edge());
    r.push_back(f);
  }
  return r;
}

TEST(HoleFilling, TheResultDoesNotDependOnWhereTheElementsLie) {
  gridType_c gt(gridType_c::GRID_CUBES);
  auto v = meshtest::emptyShape(gt, 4, 4, 2);
  const meshtest::Cell cells[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 1},
                                  {0, 2, 1}, {0, 1, 1}, {3, 3, 1}, {3, 2, 0}, {1, 1, 1}};
  for (const auto& c : cells) v->setState(c[0], c[1], c[2], voxel_c::FILLED);
  Mesh first(v->getWireframeMesh());
  // Scatter the heap so that the second mesh's elements lie elsewhere.
  std::vector<std::unique_ptr<char[]>> scatter;
  for (int i = 0; i < 5000; i++) scatter.emplace_back(new char[16 + (i * 37) % 200]);
  for (size_t i = 0; i < scatter.size(); i += 2) scatter[i].reset();
  Mesh second(v->getWireframeMesh());
  EXPECT_GT(first->numFaces(), 0);
  EXPECT_TRUE(records(*first) == records(*second));
}

}  // namespace
