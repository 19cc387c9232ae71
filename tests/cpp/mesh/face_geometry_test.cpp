// The cell faces of every grid: the inset and bevel rule, the pairing of a
// shared face between neighbours, closed and consistently wound cells, the
// worked corner values, refused faces, sizes and space coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "gridtype.h"
#include "mesh_test_support.h"
#include "voxel.h"

namespace {

using meshtest::assertionOf;
using meshtest::Cell;
using meshtest::cross;
using meshtest::dot;
using meshtest::emptyShape;
using meshtest::faceOf;
using meshtest::Point;
using meshtest::sub;
using meshtest::unit;

// Pairs a grid with the cells to test on it. The tests build a fresh one-voxel shape for the grid
// and ask it for the faces of these cells, so a cell may lie far outside that shape.
struct GridCells {
  gridType_c::gridType grid;
  std::vector<Cell> cells;
};

// Cells of every parity and every tetrahedron position, also away from the
// origin.
std::vector<GridCells> sampleCells() {
  // The two tetrahedron lists start empty and are filled below through r[2] and r[3], so the order
  // of these entries must not change.
  std::vector<GridCells> r = {
      {gridType_c::GRID_CUBES, {{0, 0, 0}, {2, 3, 1}, {5, 0, 7}}},
      {gridType_c::GRID_PRISMS, {{0, 0, 0}, {1, 0, 0}, {2, 1, 3}, {3, 1, 0}, {6, 5, 2}}},
      {gridType_c::GRID_TETRA_24, {}},
      {gridType_c::GRID_TETRA_5, {}},
  };
  gridType_c gt3(gridType_c::GRID_TETRA_24), gt4(gridType_c::GRID_TETRA_5);
  // These shapes serve just to ask which coordinates hold a tetrahedron; the scans below run well
  // past their size of one voxel.
  auto v3 = emptyShape(gt3, 1, 1, 1), v4 = emptyShape(gt4, 1, 1, 1);
  // A cube takes 5 coordinates per axis here, so the scan covers two cubes along x, one along y
  // and two along z.
  for (int z = 0; z < 10; z++)
    for (int y = 0; y < 5; y++)
      for (int x = 0; x < 10; x++)
        if (v3->validCoordinate(x, y, z)) r[2].cells.push_back({x, y, z});
  // A cube takes 3 coordinates per axis here. Two cubes side by side in x bring in both mirror
  // images of the split, since neighbouring cubes are cut the opposite way.
  for (int z = 0; z < 3; z++)
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 6; x++)
        if (v4->validCoordinate(x, y, z)) r[3].cells.push_back({x, y, z});
  return r;
}

// Counts upwards from neighbour 0 until getNeighbor refuses. A cell has one type 0 neighbour per
// face, so the result is also the number of faces, provided the neighbour numbers have no gaps.
int numFaces(const voxel_c& v, const Cell& c) {
  int n = 0;
  int nx, ny, nz;
  while (v.getNeighbor(n, 0, c[0], c[1], c[2], &nx, &ny, &nz)) n++;
  return n;
}

// Compares axis by axis with an absolute tolerance, for corners that different faces may have
// rounded differently.
bool samePoint(const Point& a, const Point& b, double eps = 1e-6) {
  return std::fabs(a[0] - b[0]) < eps && std::fabs(a[1] - b[1]) < eps && std::fabs(a[2] - b[2]) < eps;
}

// Moving a corner by one unit of offset must take it exactly 1 inwards from each face plane that
// meets there; one unit of bevel does the same for the other two planes but keeps the corner in
// its own face. For cube corner 000 on the face x = 0 this means (1,1,1) and (0,1,1). The sphere
// grid stays out because its faces do not move.
TEST(FaceGeometry, InsetAndBevelVectorsFollowTheNormalsOfTheThreeFacesAtACorner) {
  for (const GridCells& g : sampleCells()) {
    gridType_c gt(g.grid);
    auto v = emptyShape(gt, 1, 1, 1);
    // Without this, a tetrahedron list that stayed empty would let the loops below pass without
    // testing anything.
    ASSERT_GE(g.cells.size(), 3u);
    for (const Cell& c : g.cells) {
      const int faces = numFaces(*v, c);
      std::vector<std::vector<Point>> plain;
      std::vector<Point> normals;
      for (int n = 0; n < faces; n++) {
        plain.push_back(faceOf(*v, c, n));
        ASSERT_GE(plain.back().size(), 3u);
        const auto& f = plain.back();
        // The first three corners fix the plane, and the winding makes the normal point outwards.
        // That is why an inward movement gives a dot product of -1 below.
        normals.push_back(unit(cross(sub(f[1], f[0]), sub(f[2], f[0]))));
      }
      for (int n = 0; n < faces; n++) {
        const auto inset = faceOf(*v, c, n, 0, 1), bevel = faceOf(*v, c, n, 1, 0);
        ASSERT_EQ(inset.size(), plain[n].size());
        for (size_t i = 0; i < plain[n].size(); i++) {
          const Point iv = sub(inset[i], plain[n][i]), bv = sub(bevel[i], plain[n][i]);
          int met = 0;
          for (int k = 0; k < faces; k++) {
            bool here = false;
            // Looks for the corner in each face by position, because faces share no corner
            // numbers. Face n finds itself too and counts as one of the three in met.
            for (const Point& p : plain[k]) here |= samePoint(p, plain[n][i]);
            if (!here) continue;
            met++;
            EXPECT_NEAR(dot(iv, normals[k]), -1, 1e-5) << g.grid << " cell " << c[0] << c[1] << c[2] << " face " << n;
            EXPECT_NEAR(dot(bv, normals[k]), k == n ? 0 : -1, 1e-5)
                << g.grid << " cell " << c[0] << c[1] << c[2] << " face " << n << " other " << k;
          }
          EXPECT_EQ(met, 3);
        }
      }
    }
  }
}

// For four corners, k = 0, 1, 2, 3 on one side must match 0, 3, 2, 1 on the other. On the sphere
// grid the partners are 2, 1, 0, 3.
TEST(FaceGeometry, NeighboursListASharedFaceFromTheSameCornerTheOtherWayRound) {
  std::vector<GridCells> all = sampleCells();
  all.push_back({gridType_c::GRID_SPHERES, {{0, 0, 0}, {1, 1, 0}, {3, 2, 1}, {2, 4, 6}}});
  for (const GridCells& g : all) {
    gridType_c gt(g.grid);
    auto v = emptyShape(gt, 1, 1, 1);
    for (const Cell& c : g.cells)
      for (int n = 0; n < numFaces(*v, c); n++) {
        Cell d;
        v->getNeighbor(n, 0, c[0], c[1], c[2], &d[0], &d[1], &d[2]);
        // The sample cells near the origin have neighbours at negative coordinates, which are left
        // out.
        if (d[0] < 0 || d[1] < 0 || d[2] < 0) continue;
        int j = 0;
        // Searches for the face of d that leads back to c; j is then the number of the shared face
        // as seen from d.
        Cell back;
        while (v->getNeighbor(j, 0, d[0], d[1], d[2], &back[0], &back[1], &back[2]) && back != c) j++;
        ASSERT_EQ(back, c);
        const auto a = faceOf(*v, c, n), b = faceOf(*v, d, j);
        ASSERT_EQ(a.size(), b.size());
        const size_t m = a.size();
        for (size_t k = 0; k < m; k++) {
          // The sphere grid starts at the opposite corner: c2, c1, c0, c3.
          const size_t other = g.grid == gridType_c::GRID_SPHERES ? (m + 2 - k) % m : (m - k) % m;
          // The comparison is exact on purpose: both cells have to compute bit for bit the same
          // corner, or edges matched by value would fall apart.
          EXPECT_EQ(a[k], b[other]) << g.grid << " cell " << c[0] << c[1] << c[2] << " face " << n << " corner " << k;
        }
      }
  }
}

// Directed edges between exactly equal float corners.
using Edge = std::pair<Point, Point>;

// Counts each side in the direction the face runs, including the closing one from the last corner
// to the first. The map compares corners exactly, so a rounding difference between two faces shows
// up as an unmatched edge.
void countEdges(const std::vector<Point>& f, std::map<Edge, int>& edges) {
  for (size_t i = 0; i < f.size(); i++) edges[{f[i], f[(i + 1) % f.size()]}]++;
}

// Every directed edge once and its reverse once: a closed surface whose
// faces all wind the same way.
void expectClosedAndConsistent(const std::map<Edge, int>& edges) {
  // An empty map passes trivially; for the plain faces the volume check after the call rules that
  // out.
  for (const auto& [e, count] : edges) {
    EXPECT_EQ(count, 1);
    auto rev = edges.find({e.second, e.first});
    EXPECT_TRUE(rev != edges.end() && rev->second == 1);
  }
}

// Volumes in mesh units: a prism is an equilateral triangle of side 1 and height 1, and the 24
// tetrahedra share a cube of edge 2, hence 8 / 24.
double cellVolume(gridType_c::gridType g, const Cell& c) {
  switch (g) {
    case gridType_c::GRID_CUBES: return 1;
    case gridType_c::GRID_PRISMS: return std::sqrt(3.0) / 4;
    case gridType_c::GRID_SPHERES: return std::sqrt(2.0) / 2;
    case gridType_c::GRID_TETRA_24: return 8.0 / 24;
    default: {
      // The centre tetrahedron (local x 1) of a unit cube holds a third of
      // it, each corner one a sixth.
      return c[0] % 3 == 1 ? 1.0 / 3 : 1.0 / 6;
    }
  }
}

TEST(FaceGeometry, FacesAndBevelFacesOfACellCloseOneOutwardSurface) {
  std::vector<GridCells> all = sampleCells();
  all.push_back({gridType_c::GRID_SPHERES, {{0, 0, 0}, {3, 2, 1}}});
  for (const GridCells& g : all) {
    gridType_c gt(g.grid);
    auto v = emptyShape(gt, 1, 1, 1);
    for (const Cell& c : g.cells) {
      std::vector<std::vector<Point>> plain, cut;
      std::map<Edge, int> plainEdges, cutEdges;
      for (int n = 0; n < numFaces(*v, c); n++) {
        plain.push_back(faceOf(*v, c, n));
        // Both amounts are small and not zero, so the face pieces shrink and the bevel faces must
        // fill the gaps between them.
        cut.push_back(faceOf(*v, c, n, 0.06, 0.02));
        countEdges(plain.back(), plainEdges);
        countEdges(cut.back(), cutEdges);
      }
      int bevels = 0;
      // Bevel faces are numbered -1, -2 and so on; the first empty answer ends the list. The
      // sphere grid ends at once.
      for (int k = 1;; k++) {
        auto f = faceOf(*v, c, -k, 0.06, 0.02);
        if (f.empty()) break;
        EXPECT_TRUE(f.size() == 3 || f.size() == 4);
        bevels++;
        countEdges(f, cutEdges);
        cut.push_back(f);
      }
      // Indexed by the grid's number. There is one bevel face per edge and one per corner: 12 + 8
      // for the cube, 9 + 6 for the prism, 6 + 4 for a tetrahedron.
      const int expectedBevels[] = {20, 15, 0, 10, 10};
      EXPECT_EQ(bevels, expectedBevels[g.grid]);
      expectClosedAndConsistent(plainEdges);
      expectClosedAndConsistent(cutEdges);
      EXPECT_NEAR(meshtest::sixVolume(plain) / 6, cellVolume(g.grid, c), 1e-5);
      // Skipped for the sphere grid, whose cut faces equal the plain ones, so the volume would not
      // be smaller. The wide lower bound catches a cell that collapses.
      if (bevels > 0) {
        const double inner = meshtest::sixVolume(cut) / 6;
        EXPECT_GT(inner, 0.2 * cellVolume(g.grid, c));
        EXPECT_LT(inner, cellVolume(g.grid, c));
      }
    }
  }
}

std::vector<Point> expectedFace(std::initializer_list<Point> p) { return std::vector<Point>(p); }

// Corner order matters, also when the lists hold movement vectors instead of corners. The
// tolerance leaves room for one float step at values from 1 to 2, about 1.2e-7. A wrong size ends
// this helper but not the calling test.
void expectFace(const std::vector<Point>& got, const std::vector<Point>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); i++)
    for (int a = 0; a < 3; a++) EXPECT_NEAR(got[i][a], want[i][a], 2e-7) << "corner " << i;
}

// The inset (bevel 0, offset 1) and bevel (bevel 1, offset 0) movements of
// the corner at p on face n.
std::pair<Point, Point> movements(const voxel_c& v, const Cell& c, int n, const Point& p) {
  // With an amount of 1 the difference from the plain corner is the movement per unit, so it can
  // be compared with the geometry directly.
  const auto plain = faceOf(v, c, n), inset = faceOf(v, c, n, 0, 1), bevel = faceOf(v, c, n, 1, 0);
  for (size_t i = 0; i < plain.size(); i++)
    if (samePoint(plain[i], p)) return {sub(inset[i], plain[i]), sub(bevel[i], plain[i])};
  ADD_FAILURE() << "no such corner";
  return {};
}

TEST(FaceGeometry, WorkedCornersOfEveryGrid) {
  const double h = 0.8660254037844386, r3 = std::sqrt(3.0), r2 = std::sqrt(2.0);
  gridType_c g0(gridType_c::GRID_CUBES), g1(gridType_c::GRID_PRISMS), g2(gridType_c::GRID_SPHERES),
      g3(gridType_c::GRID_TETRA_24), g4(gridType_c::GRID_TETRA_5);
  auto cube = emptyShape(g0, 1, 1, 1), prism = emptyShape(g1, 1, 1, 1), sphere = emptyShape(g2, 1, 1, 1),
       t24 = emptyShape(g3, 1, 1, 1), t5 = emptyShape(g4, 1, 1, 1);

  expectFace(faceOf(*cube, {0, 0, 0}, 0), expectedFace({{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}));
  // Both movements add up: 0.2 * (0,1,1) + 0.1 * (1,1,1) = (0.1, 0.3, 0.3).
  EXPECT_EQ(faceOf(*cube, {0, 0, 0}, 0, 0.2, 0.1)[0], (Point{float(0.1), float(0.3), float(0.3)}));
  // Bevel face 13 is the triangle at corner 000.
  const auto tri = faceOf(*cube, {0, 0, 0}, -13, 0.2, 0);
  ASSERT_EQ(tri.size(), 3u);
  // The three corners are (0, 0.2, 0.2) and its permutations, each with sum 0.4. At any other cube
  // corner the sums are at least 1, so the bound identifies the corner.
  for (const Point& p : tri) EXPECT_LT(p[0] + p[1] + p[2], 0.5);
  EXPECT_EQ(movements(*cube, {0, 0, 0}, 0, {0, 0, 0}), (std::pair<Point, Point>{{1, 1, 1}, {0, 1, 1}}));

  // An odd prism cell's face 4 runs along y = h, an even one's along y = 0.
  for (const Point& p : faceOf(*prism, {1, 0, 0}, 4)) EXPECT_NEAR(p[1], h, 1e-7);
  for (const Point& p : faceOf(*prism, {0, 0, 0}, 4)) EXPECT_EQ(p[1], 0);
  // Two cells share this wall: each step in x moves a prism by half a unit. The next check lists
  // the same corners from cell (1,0,0), in the opposite direction.
  expectFace(faceOf(*prism, {2, 0, 0}, 0), expectedFace({{1, 0, 0}, {1, 0, 1}, {1.5, h, 1}, {1.5, h, 0}}));
  expectFace(faceOf(*prism, {1, 0, 0}, 1), expectedFace({{1, 0, 0}, {1.5, h, 0}, {1.5, h, 1}, {1, 0, 1}}));
  // The slanted side has the normal (-h, 0.5, 0). With y = 1, a distance of 1 needs x = 1.5 / h =
  // sqrt(3), and staying in the plane needs x = 0.5 / h = 1 / sqrt(3).
  const auto [prismInset, prismBevel] = movements(*prism, {0, 0, 0}, 0, {0, 0, 0});
  expectFace({prismInset, prismBevel}, expectedFace({{r3, 1, 1}, {1 / r3, 1, 1}}));
  expectFace({movements(*prism, {0, 0, 0}, 2, {0, 0, 0}).second, movements(*prism, {0, 0, 0}, 4, {0, 0, 0}).second},
             expectedFace({{r3, 1, 0}, {2 / r3, 0, 1}}));

  // The diagonals measure 1 and 0.7071, so the area is 0.3536. Twelve such faces half a unit from
  // the centre give 12 * 0.3536 * 0.5 / 3 = 0.7071, the volume in cellVolume.
  expectFace(faceOf(*sphere, {0, 0, 0}, 3), expectedFace({{0.5, 1.2071068, 0.5},
                                                          {0.8535534, 0.8535534, 0.8535534},
                                                          {1.2071068, 0.5, 0.5},
                                                          {0.8535534, 0.8535534, 0.14644662}}));
  // Bevel and offset do not move the sphere grid's faces.
  EXPECT_EQ(faceOf(*sphere, {0, 0, 0}, 3, 0.1, 0.1), faceOf(*sphere, {0, 0, 0}, 3));

  expectFace(faceOf(*t24, {2, 1, 0}, 2), expectedFace({{1, 1, 0}, {2, 0, 0}, {0, 0, 0}}));
  expectFace(faceOf(*t24, {2, 1, 0}, 0), expectedFace({{1, 1, 1}, {1, 1, 0}, {0, 0, 0}}));
  expectFace(faceOf(*t24, {2, 1, 0}, 1), expectedFace({{1, 1, 1}, {2, 0, 0}, {1, 1, 0}}));
  expectFace(faceOf(*t24, {2, 1, 0}, 3), expectedFace({{0, 0, 0}, {2, 0, 0}, {1, 1, 1}}));
  // Three planes meet at the origin: z = 0, y = z and x = y. Distance 1 from each gives z = 1,
  // then y = 1 + sqrt(2), then x = y + sqrt(2). The bevel stays in x = y, so x equals y there.
  const auto [e1Inset, e1Bevel] = movements(*t24, {2, 1, 0}, 0, {0, 0, 0});
  expectFace({e1Inset, e1Bevel}, expectedFace({{1 + 2 * r2, 1 + r2, 1}, {1 + r2, 1 + r2, 1}}));
  // The next cube's origin lies at 2 per cube.
  expectFace(faceOf(*t24, {7, 6, 5}, 2), expectedFace({{3, 3, 2}, {4, 2, 2}, {2, 2, 2}}));

  expectFace(faceOf(*t5, {1, 1, 1}, 3), expectedFace({{1, 0, 1}, {1, 1, 0}, {0, 1, 1}}));
  // Three coordinates further on each axis is the next cube diagonally, which is mirrored: its
  // centre tetrahedron uses the cube corners that the one in the first cube leaves out.
  expectFace(faceOf(*t5, {4, 4, 4}, 0), expectedFace({{2, 1, 1}, {1, 1, 2}, {1, 2, 1}}));
  EXPECT_NEAR(movements(*t5, {2, 0, 0}, 0, {0, 0, 0}).first[0], 2 + r3, 1e-6);
  expectFace({movements(*t5, {2, 0, 0}, 0, {0, 0, 0}).first}, expectedFace({{2 + r3, 1, 1}}));
  expectFace({movements(*t5, {1, 1, 1}, 0, {0, 0, 0}).first}, expectedFace({{r3, r3, r3}}));
}

// Refusal takes two forms: a face number out of range mostly yields an empty list, while a cell
// without a tetrahedron, or face 12 and up on the sphere grid, trips an assertion.
TEST(FaceGeometry, FacesPastTheLastAndCellsWithoutTetrahedronAreRefused) {
  struct Case {
    gridType_c::gridType grid;
    Cell cell;
    int lastFace, lastBevel;
  };
  const Case cases[] = {{gridType_c::GRID_CUBES, {0, 0, 0}, 5, 20},
                        {gridType_c::GRID_PRISMS, {1, 0, 0}, 4, 15},
                        {gridType_c::GRID_TETRA_24, {2, 1, 0}, 3, 10},
                        {gridType_c::GRID_TETRA_5, {1, 1, 1}, 3, 10}};
  for (const Case& c : cases) {
    gridType_c gt(c.grid);
    auto v = emptyShape(gt, 1, 1, 1);
    EXPECT_FALSE(faceOf(*v, c.cell, c.lastFace).empty());
    EXPECT_TRUE(faceOf(*v, c.cell, c.lastFace + 1).empty());
    EXPECT_FALSE(faceOf(*v, c.cell, -c.lastBevel, 0.1, 0).empty());
    EXPECT_TRUE(faceOf(*v, c.cell, -c.lastBevel - 1, 0.1, 0).empty());
  }
  // The corners are appended behind what the list holds.
  gridType_c g0(gridType_c::GRID_CUBES);
  std::vector<float> kept = {7, 8, 9};
  emptyShape(g0, 1, 1, 1)->getConnectionFace(0, 0, 0, 5, 0, 0, kept);
  // Three floats were there before, and four corners of three floats each are added.
  EXPECT_EQ(kept.size(), 15u);
  EXPECT_EQ(kept[0], 7);

  gridType_c g2(gridType_c::GRID_SPHERES), g3(gridType_c::GRID_TETRA_24), g4(gridType_c::GRID_TETRA_5);
  auto sphere = emptyShape(g2, 1, 1, 1), t24 = emptyShape(g3, 1, 1, 1), t5 = emptyShape(g4, 1, 1, 1);
  EXPECT_EQ(faceOf(*sphere, {0, 0, 0}, 11).size(), 4u);
  EXPECT_EQ(assertionOf([&] { faceOf(*sphere, {0, 0, 0}, 12); }), "n < 12");
  EXPECT_TRUE(faceOf(*sphere, {0, 0, 0}, -1).empty());
  // Face 7 and bevel face -1 give the same assertion as face 0, so the missing tetrahedron is
  // noticed whatever the face number.
  for (int n : {0, 7, -1})
    EXPECT_EQ(assertionOf([&] { faceOf(*t24, {0, 0, 0}, n); }), "p != -1") << n;
  EXPECT_EQ(assertionOf([&] { faceOf(*t5, {1, 0, 0}, 0); }), "p != -1");
  EXPECT_EQ(assertionOf([&] { faceOf(*t5, {0, 0, 0}, 0); }), "p != -1");
}

TEST(FaceGeometry, SizesAndSpaceCoordinatesInMeshUnits) {
  struct Case {
    gridType_c::gridType grid;
    unsigned sx, sy, sz;
    float size[3];
    float in[3], out[3];
  };
  // Sizes count whole cells, coordinates just scale. Three prisms are (3 + 1) / 2 = 2 wide, but x
  // = 3 maps to 1.5. Three spheres span 1 + 2 * 0.7071 = 2.4142. Tetrahedron sizes round up to
  // full cubes: 6 of 5 coordinates make two cubes of edge 2, so 4, while x = 5 maps to 5 * 0.4 =
  // 2.
  const Case cases[] = {
      {gridType_c::GRID_CUBES, 3, 4, 5, {3, 4, 5}, {1, 2, 3}, {1, 2, 3}},
      {gridType_c::GRID_PRISMS, 3, 2, 1, {2, 1.7320508f, 1}, {3, 2, 1}, {1.5f, 1.7320508f, 1}},
      {gridType_c::GRID_SPHERES, 3, 1, 2, {2.4142137f, 1, 1.7071068f}, {2, 1, 3},
       {1.4142135f, 0.70710677f, 2.1213202f}},
      {gridType_c::GRID_TETRA_24, 6, 5, 5, {4, 2, 2}, {5, 1, 10}, {2, 0.4f, 4}},
      {gridType_c::GRID_TETRA_5, 4, 3, 7, {2, 1, 3}, {3, 1, 6}, {1, 1.0f / 3, 2}},
  };
  for (const Case& c : cases) {
    gridType_c gt(c.grid);
    auto v = emptyShape(gt, c.sx, c.sy, c.sz);
    float x, y, z;
    v->calculateSize(&x, &y, &z);
    EXPECT_FLOAT_EQ(x, c.size[0]) << c.grid;
    EXPECT_FLOAT_EQ(y, c.size[1]) << c.grid;
    EXPECT_FLOAT_EQ(z, c.size[2]) << c.grid;
    // The conversion works in place, so the sizes left in x, y and z must be replaced first.
    x = c.in[0], y = c.in[1], z = c.in[2];
    v->recalcSpaceCoordinates(&x, &y, &z);
    EXPECT_FLOAT_EQ(x, c.out[0]) << c.grid;
    EXPECT_FLOAT_EQ(y, c.out[1]) << c.grid;
    EXPECT_FLOAT_EQ(z, c.out[2]) << c.grid;
  }
}

}  // namespace
