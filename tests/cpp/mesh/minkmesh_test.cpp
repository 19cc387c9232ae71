// The printable meshes of prism and tetrahedral shapes: volumes, closing,
// components, the tags of every triangle, the failures, and the printable
// view's fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>

#include "face.h"
#include "halfedge.h"
#include "mesh_digest.h"
#include "mesh_test_support.h"
#include "minkmesh.h"
#include "polyhedron.h"
#include "vertex.h"

namespace {

using namespace meshtest;

const double G = 0.02, B = 0.05;

std::vector<std::vector<Point>> polygonsOf(const Polyhedron& mesh) {
  std::vector<std::vector<Point>> polygons;
  for (int i = 0; i < mesh.numFaces(); i++) {
    const Face* f = mesh.face(i);
    polygons.emplace_back();
    const HalfEdge* e = f->edge();
    do {
      const Vector3Df& p = e->dst()->position();
      polygons.back().push_back({p.x(), p.y(), p.z()});
      e = e->next();
    } while (e != f->edge());
  }
  return polygons;
}

double volumeOf(const Polyhedron& mesh) { return sixVolume(polygonsOf(mesh)) / 6; }

// Vertex sets joined by the edges of the faces.
int componentsOf(const Polyhedron& mesh) {
  std::vector<int> parent(mesh.numVertices());
  std::iota(parent.begin(), parent.end(), 0);
  auto root = [&](int v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  for (int i = 0; i < mesh.numFaces(); i++) {
    const HalfEdge* e = mesh.face(i)->edge();
    do {
      parent[root(e->dst()->index())] = root(e->next()->dst()->index());
      e = e->next();
    } while (e != mesh.face(i)->edge());
  }
  std::set<int> roots;
  for (int i = 0; i < mesh.numFaces(); i++) roots.insert(root(mesh.face(i)->edge()->dst()->index()));
  return int(roots.size());
}

struct meshed_s {
  std::unique_ptr<Polyhedron> mesh;
  std::string err;
};

meshed_s meshOf(const voxel_c& shape, double gap, double bevel, bool interiorChamfers = true) {
  meshed_s r;
  r.mesh.reset(minkMesh::polyhedron(shape, gap, bevel, interiorChamfers, r.err));
  return r;
}

std::unique_ptr<voxel_c> shapeOf(const gridType_c& gt, unsigned sx, unsigned sy, unsigned sz,
                                 const std::vector<Cell>& cells) {
  auto v = emptyShape(gt, sx, sy, sz);
  for (const Cell& c : cells) v->setState(c[0], c[1], c[2], voxel_c::FILLED);
  return v;
}

// A closed, finalized mesh of positive volume whose triangles all belong
// to filled cells of the shape.
void expectSoundMesh(const voxel_c& shape, const meshed_s& m) {
  ASSERT_NE(m.mesh, nullptr) << m.err;
  EXPECT_TRUE(m.mesh->check(true));
  EXPECT_EQ(m.mesh->numHoles(), 0);
  EXPECT_GT(volumeOf(*m.mesh), 0);
  std::set<int> filledCells;
  for (unsigned z = 0; z < shape.getZ(); z++)
    for (unsigned y = 0; y < shape.getY(); y++)
      for (unsigned x = 0; x < shape.getX(); x++)
        if (shape.getState(x, y, z) == voxel_c::FILLED) filledCells.insert(int(shape.getIndex(x, y, z)));
  for (int i = 0; i < m.mesh->numFaces(); i++) {
    const Face* f = m.mesh->face(i);
    ASSERT_EQ(f->size(), 3);
    EXPECT_EQ(filledCells.count(f->cell), 1u) << "triangle " << i << " of cell " << f->cell;
    EXPECT_EQ(f->flags & ~FACE_BEVEL, 0);
    EXPECT_EQ(f->color, 0);
  }
}

// Every triangle that names a facet lies on that facet of its cell moved
// in by the gap; without a bevel every triangle names one. On the prism
// grid, whose kernels reach 1 in each facet direction, this holds.
void expectPrismFacets(const voxel_c& shape, const meshed_s& m, bool everyTriangle) {
  int named = 0;
  for (int i = 0; i < m.mesh->numFaces(); i++) {
    const Face* f = m.mesh->face(i);
    if (f->facet < 0) {
      EXPECT_FALSE(everyTriangle) << "triangle " << i;
      continue;
    }
    named++;
    const int x = f->cell % int(shape.getX()), y = f->cell / int(shape.getX()) % int(shape.getY()),
              z = f->cell / int(shape.getX() * shape.getY());
    const std::vector<Point> plain = faceOf(shape, {x, y, z}, f->facet);
    ASSERT_GE(plain.size(), 3u);
    const Point n = unit(cross(sub(plain[1], plain[0]), sub(plain[2], plain[0])));
    const Vector3Df c = f->centroid(), fn = f->normal();
    EXPECT_GT(dot(n, {fn.x(), fn.y(), fn.z()}), 0.9999) << "triangle " << i;
    EXPECT_NEAR(dot(n, sub({c.x(), c.y(), c.z()}, plain[0])), -G, 1e-5) << "triangle " << i;
  }
  EXPECT_GT(named, 0);
}

const gridType_c& prisms() {
  static const gridType_c gt(gridType_c::GRID_PRISMS);
  return gt;
}

// The six prism cells around one lattice point of a 4 x 2 box.
std::vector<Cell> hexagonCells() {
  auto box = emptyShape(prisms(), 4, 2, 1);
  std::map<std::array<float, 3>, std::vector<Cell>> around;
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 4; x++)
      for (int n = 0; n < 5; n++)
        for (const Point& p : faceOf(*box, {x, y, 0}, n)) {
          auto& cells = around[{float(p[0]), float(p[1]), float(p[2])}];
          if (std::find(cells.begin(), cells.end(), Cell{x, y, 0}) == cells.end()) cells.push_back({x, y, 0});
        }
  for (const auto& [p, cells] : around)
    if (cells.size() == 6) return cells;
  return {};
}

TEST(MinkowskiMesher, SinglePrismWithoutBevelIsTheCellMovedInByTheGap) {
  auto shape = shapeOf(prisms(), 1, 1, 1, {{0, 0, 0}});
  const meshed_s m = meshOf(*shape, G, 0);
  ASSERT_NO_FATAL_FAILURE(expectSoundMesh(*shape, m));
  const double r3 = std::sqrt(3.0);
  EXPECT_NEAR(volumeOf(*m.mesh), r3 / 4 * (1 - 2 * r3 * G) * (1 - 2 * r3 * G) * (1 - 2 * G), 1e-6);
  expectPrismFacets(*shape, m, true);
  for (int i = 0; i < m.mesh->numFaces(); i++) EXPECT_EQ(m.mesh->face(i)->flags, 0);

  const meshed_s bevelled = meshOf(*shape, G, B);
  ASSERT_NO_FATAL_FAILURE(expectSoundMesh(*shape, bevelled));
  EXPECT_LT(volumeOf(*bevelled.mesh), volumeOf(*m.mesh) - 1e-4);
  expectPrismFacets(*shape, bevelled, false);
  int bevels = 0;
  for (int i = 0; i < bevelled.mesh->numFaces(); i++) bevels += (bevelled.mesh->face(i)->flags & FACE_BEVEL) != 0;
  EXPECT_GT(bevels, 0);
}

TEST(MinkowskiMesher, TwoFaceNeighboursGiveOneComponent) {
  auto shape = shapeOf(prisms(), 2, 1, 1, {{0, 0, 0}, {1, 0, 0}});
  for (bool interior : {true, false}) {
    const meshed_s m = meshOf(*shape, G, B, interior);
    ASSERT_NO_FATAL_FAILURE(expectSoundMesh(*shape, m));
    expectPrismFacets(*shape, m, false);
    EXPECT_EQ(componentsOf(*m.mesh), 1);
    std::set<int> cells;
    for (int i = 0; i < m.mesh->numFaces(); i++) cells.insert(m.mesh->face(i)->cell);
    EXPECT_EQ(cells, (std::set<int>{0, 1}));
  }
}

TEST(MinkowskiMesher, SixPrismsAroundALatticePointCloseUpIntoOneSolid) {
  const std::vector<Cell> cells = hexagonCells();
  ASSERT_EQ(cells.size(), 6u);
  auto shape = shapeOf(prisms(), 4, 2, 1, cells);
  const meshed_s m = meshOf(*shape, G, B);
  ASSERT_NO_FATAL_FAILURE(expectSoundMesh(*shape, m));
  expectPrismFacets(*shape, m, false);
  EXPECT_EQ(componentsOf(*m.mesh), 1);
  EXPECT_LT(volumeOf(*m.mesh), 6 * std::sqrt(3.0) / 4);
}

// Cells that touch only along an edge give no solid of their own cell
// faces; the mesh has one closed component per cell.
TEST(MinkowskiMesher, PrismsTouchingAlongAnEdgeMeshApart) {
  auto shape = shapeOf(prisms(), 3, 1, 1, {{0, 0, 0}, {2, 0, 0}});
  const meshed_s m = meshOf(*shape, G, B);
  ASSERT_NO_FATAL_FAILURE(expectSoundMesh(*shape, m));
  expectPrismFacets(*shape, m, false);
  EXPECT_EQ(componentsOf(*m.mesh), 2);
}

// A shape of `count` cells grown from a cell in the middle of the box, each new cell a
// face neighbour of one before.
std::unique_ptr<voxel_c> grownShape(const gridType_c& gt, unsigned sx, unsigned sy, unsigned sz, size_t count,
                                    std::mt19937& rng) {
  auto shape = emptyShape(gt, sx, sy, sz);
  std::vector<Cell> cells;
  std::vector<std::array<int, 3>> valid;
  for (unsigned z = 0; z < sz; z++)
    for (unsigned y = 0; y < sy; y++)
      for (unsigned x = 0; x < sx; x++)
        if (shape->validCoordinate(x, y, z)) valid.push_back({int(x), int(y), int(z)});
  cells.push_back(valid[valid.size() / 2]);
  shape->setState(cells[0][0], cells[0][1], cells[0][2], voxel_c::FILLED);
  while (cells.size() < count) {
    const Cell c = cells[rng() % cells.size()];
    int n = int(rng() % 8), x, y, z;
    if (!shape->getNeighbor(n, 0, c[0], c[1], c[2], &x, &y, &z) || x < 0 || y < 0 || z < 0 ||
        unsigned(x) >= sx || unsigned(y) >= sy || unsigned(z) >= sz || !shape->validCoordinate(x, y, z) ||
        shape->getState(x, y, z) != voxel_c::EMPTY)
      continue;
    shape->setState(x, y, z, voxel_c::FILLED);
    cells.push_back({x, y, z});
  }
  return shape;
}

// Random shapes of up to ten cells on the tetrahedral grids touch along
// edges and at points. Facet numbers are not checked there: the cube
// kernels move a facet that is not axis-aligned by more than the gap.
TEST(MinkowskiMesher, RandomTetrahedralShapesGiveClosedMeshes) {
  struct grid_s {
    gridType_c::gridType type;
    unsigned sx, sy, sz;
  };
  std::mt19937 rng(16);
  for (const grid_s g : {grid_s{gridType_c::GRID_TETRA_24, 10, 5, 5}, grid_s{gridType_c::GRID_TETRA_5, 6, 6, 3}}) {
    const gridType_c gt(g.type);
    for (size_t count : {3u, 10u}) {
      auto shape = grownShape(gt, g.sx, g.sy, g.sz, count, rng);
      SCOPED_TRACE(::testing::Message() << "grid " << g.type << ", " << count << " cells");
      expectSoundMesh(*shape, meshOf(*shape, G, B, count < 10));
    }
  }
}

// A step of this piece leaves, in its first try, a needle whose corners
// are one line in floats; the finished mesh could not keep it.
TEST(MinkowskiMesher, StepsLeavingFacesWithoutAreaAreTriedAgain) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "seconds in an optimised build, minutes under the address sanitizer";
#endif
  auto shape = shapeOf(prisms(), 6, 4, 3,
                       {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 1}, {2, 0, 1},
                        {0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {0, 2, 1}});
  expectSoundMesh(*shape, meshOf(*shape, G, B));
}

// The booleans' inner order follows where their data lies on the heap; the
// mesh must not. Blocks of other sizes kept between the calls move the
// data of the next call elsewhere.
// A gap far below float resolution swept hulls thinner than the booleans
// can take: this cell crashed in them at 1e-10 and ended in a fold after
// half a minute at 1e-9.
TEST(MinkowskiMesher, GapsFarBelowFloatResolutionMeshTheCell) {
  const gridType_c gt(gridType_c::GRID_TETRA_24);
  for (double gap : {1e-10, 1e-9}) {
    auto shape = shapeOf(gt, 9, 8, 7, {{6, 2, 0}});
    expectSoundMesh(*shape, meshOf(*shape, gap, 0.03));
  }
}

TEST(MinkowskiMesher, MeshDependsOnTheShapeOnly) {
  const gridType_c tetra(gridType_c::GRID_TETRA_5);
  const std::unique_ptr<voxel_c> shapes[] = {shapeOf(prisms(), 2, 1, 1, {{0, 0, 0}, {1, 0, 0}}),
                                             shapeOf(tetra, 3, 3, 3, {{1, 1, 1}})};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape->getGridType()->getType());
    const meshed_s first = meshOf(*shape, G, B);
    ASSERT_NE(first.mesh, nullptr) << first.err;
    const uint64_t digest = meshDigest_c(*first.mesh).value();
    std::vector<std::unique_ptr<char[]>> kept;
    for (size_t size : {24u, 4000u}) {
      for (int i = 0; i < 300; i++) kept.emplace_back(new char[size + i % 7 * 8]);
      const meshed_s again = meshOf(*shape, G, B);
      ASSERT_NE(again.mesh, nullptr) << again.err;
      EXPECT_EQ(meshDigest_c(*again.mesh).value(), digest) << "after blocks of " << size << " bytes";
    }
  }
}

TEST(MinkowskiMesher, HandlesThePrismAndTetrahedralGridsOnly) {
  for (auto type : {gridType_c::GRID_CUBES, gridType_c::GRID_PRISMS, gridType_c::GRID_SPHERES,
                    gridType_c::GRID_TETRA_24, gridType_c::GRID_TETRA_5}) {
    const gridType_c gt(type);
    auto shape = emptyShape(gt, 1, 1, 1);
    EXPECT_EQ(minkMesh::handles(*shape), type != gridType_c::GRID_CUBES && type != gridType_c::GRID_SPHERES);
  }
}

TEST(MinkowskiMesher, FailuresNameTheirReason) {
  const gridType_c cubes(gridType_c::GRID_CUBES), spheres(gridType_c::GRID_SPHERES);
  auto variable = emptyShape(prisms(), 1, 1, 1);
  variable->setState(0, 0, 0, voxel_c::VARIABLE);
  struct case_s {
    std::unique_ptr<voxel_c> shape;
    double gap, bevel;
    bool interior;
    const char* err;
  };
  case_s cases[] = {
      {shapeOf(cubes, 1, 1, 1, {{0, 0, 0}}), G, B, true, "grid not handled by the Minkowski mesher"},
      {shapeOf(spheres, 1, 1, 1, {{0, 0, 0}}), G, B, true, "grid not handled by the Minkowski mesher"},
      {emptyShape(prisms(), 2, 2, 2), G, B, true, "the shape has no voxels"},
      {emptyShape(prisms(), 1, 1, 0), G, B, true, "the shape has no voxels"},
      {std::move(variable), G, B, true, "the shape has no voxels"},
      {shapeOf(prisms(), 1, 1, 1, {{0, 0, 0}}), G, 0.5, true,
       "nothing is left of the shape after the bevel step (twice the bevel too large for its cells)"},
      {shapeOf(prisms(), 1, 1, 1, {{0, 0, 0}}), 0.2, 0.2, false,
       "nothing is left of the shape after the gap step (gap + bevel too large for its cells)"},
  };
  for (const case_s& c : cases)
    for (const std::string before : {"", "an earlier message"}) {
      std::string err = before;
      std::unique_ptr<Polyhedron> mesh(minkMesh::polyhedron(*c.shape, c.gap, c.bevel, c.interior, err));
      EXPECT_EQ(mesh, nullptr);
      EXPECT_EQ(err, c.err);
    }
}

TEST(MinkowskiMesher, SuccessLeavesTheMessageAlone) {
  auto shape = shapeOf(prisms(), 1, 1, 1, {{0, 0, 0}});
  std::string err = "an earlier message";
  std::unique_ptr<Polyhedron> mesh(minkMesh::polyhedron(*shape, G, B, false, err));
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(err, "an earlier message");
}

TEST(PrintableMesh, PrismShapesGetTheMinkowskiMeshElseTheFlatOneWithALine) {
  auto shape = shapeOf(prisms(), 1, 1, 1, {{0, 0, 0}});
  ::testing::internal::CaptureStderr();
  std::unique_ptr<Polyhedron> printable(shape->getSTLMesh());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(printable, nullptr);
  int bevels = 0;
  for (int i = 0; i < printable->numFaces(); i++) bevels += (printable->face(i)->flags & FACE_BEVEL) != 0;
  EXPECT_GT(bevels, 0);

  shape->setState(0, 0, 0, voxel_c::VARIABLE);
  ::testing::internal::CaptureStderr();
  std::unique_ptr<Polyhedron> fallback(shape->getSTLMesh());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "chamfer mesher failed for the 3D view: the shape has no voxels\n");
  ASSERT_NE(fallback, nullptr);
  std::unique_ptr<Polyhedron> flat(shape->getFlatMesh());
  EXPECT_EQ(fallback->numFaces(), flat->numFaces());
  EXPECT_NEAR(volumeOf(*fallback), std::sqrt(3.0) / 4, 1e-6);
}

}  // namespace
