// The face mesher and the drawing, wireframe and flat meshes: the worked
// cube examples, the size thresholds, the face tags, the checks, and random
// shapes of every grid whose meshes must be closed with the topology and
// volume of their cells.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gridtype.h"
#include "mesh_test_support.h"
#include "polyhedron.h"
#include "shape_topology.h"
#include "voxel.h"
#include "voxel_0.h"

namespace {

using meshtest::assertionOf;
using Mesh = std::unique_ptr<Polyhedron>;

// V - E + F over the vertices that faces use: hole filling keeps the corners
// of the faces it removes.
int eulerCharacteristic(const Polyhedron& m) {
  std::set<int> used;
  for (int i = 0; i < m.numHalfEdges(); i++) used.insert(m.halfEdge(i)->dst()->index());
  // Two half-edges count as one edge, so the figure holds only where every half-edge has its twin.
  // One cube gives 8 - 24 / 2 + 6 = 2.
  return int(used.size()) - m.numHalfEdges() / 2 + m.numFaces();
}

// Each face is fanned into triangles, and each triangle spans a signed tetrahedron with the
// origin. The sum is the enclosed volume only for a closed mesh, and it is positive when the faces
// wind outward. Faces marked as holes are left out, so a mesh with filled openings does not pass
// as solid by their help.
double signedVolume(const Polyhedron& m) {
  double six = 0;
  for (int i = 0; i < m.numFaces(); i++) {
    const Face* f = m.face(i);
    if (f->hole()) continue;
    std::vector<meshtest::Point> p;
    const HalfEdge* e = f->edge();
    // The face's edges form a ring, so the walk ends when it is back at the first edge. The test
    // comes last because the first edge has to be taken before it can mean the end.
    do {
      const Vector3Df& q = e->dst()->position();
      p.push_back({q.x(), q.y(), q.z()});
      e = e->next();
    } while (e != f->edge());
    six += meshtest::sixVolume({p});
  }
  return six / 6;
}

std::unique_ptr<voxel_c> cubes(unsigned sx, unsigned sy, unsigned sz, const std::vector<meshtest::Cell>& cells,
                               voxel_type byte = voxel_c::FILLED) {
  // One static grid serves all calls, so it outlives every shape returned from here.
  static const gridType_c gt(gridType_c::GRID_CUBES);
  auto v = meshtest::emptyShape(gt, sx, sy, sz);
  // The byte is written whole: the state sits in the low two bits and the colour above them, so 5
  // << 2 | FILLED is a filled cell of colour 5.
  for (const auto& c : cells) v->set(c[0], c[1], c[2], byte);
  return v;
}

int countFaces(const Polyhedron& m, int flags, int facet) {
  int n = 0;
  // The flags must match exactly, not merely contain the given bits. A caller that wants faces of
  // both parities has to add two counts.
  for (int i = 0; i < m.numFaces(); i++) n += m.face(i)->flags == flags && m.face(i)->facet == facet;
  return n;
}

TEST(FaceMesher, FlatMeshOfOneCubeCell) {
  auto v = cubes(1, 1, 1, {{0, 0, 0}}, voxel_type(5 << 2 | voxel_c::FILLED));
  Mesh m(v->getFlatMesh());
  EXPECT_EQ(m->numVertices(), 8);
  ASSERT_EQ(m->numFaces(), 6);
  for (int i = 0; i < 6; i++) {
    const Face* f = m->face(i);
    EXPECT_EQ(f->size(), 4);
    EXPECT_EQ(f->facet, i);
    // The parity bit is set where x + y + z is even, as it is for the cell at the origin.
    EXPECT_EQ(f->flags, FACE_PARITY);
    EXPECT_EQ(f->cell, 0);
    EXPECT_EQ(f->color, 5);
  }
  EXPECT_TRUE(m->check(true));
  EXPECT_EQ(m->numHoles(), 0);
  EXPECT_DOUBLE_EQ(signedVolume(*m), 1);
}

TEST(FaceMesher, TwoCellsShareTheirCornersAndNoFaceBetweenThem) {
  auto v = cubes(2, 1, 1, {{0, 0, 0}, {1, 0, 0}});
  Mesh flat(v->getFlatMesh());
  // Three planes of four corners each. Without sharing there would be 2 * 8 = 16.
  EXPECT_EQ(flat->numVertices(), 12);
  // Twelve faces less the two that touch.
  EXPECT_EQ(flat->numFaces(), 10);
  // The cells meet in the plane x = 1. The faces that remain have their centres at x = 0, 0.5, 1.5
  // or 2.
  for (int i = 0; i < flat->numFaces(); i++) EXPECT_NE(flat->face(i)->centroid().x(), 1.0f);

  // With an offset the cells part, and the smaller one joins them by a band.
  Mesh inset(v->getMeshInternal(0, 0.1, false));
  // Moved inwards, the two touching squares no longer coincide, so no corner is shared.
  EXPECT_EQ(inset->numVertices(), 16);
  // The ten outer faces and one band quadrilateral for each of the four sides of the joint.
  EXPECT_EQ(inset->numFaces(), 14);
  EXPECT_EQ(countFaces(*inset, 0x28 + FACE_PARITY, -1), 4);
  int outer = 0;
  for (int i = 0; i < inset->numFaces(); i++) {
    const Face* f = inset->face(i);
    if (f->facet < 0) {
      // A band is listed once, under the cell with the lower index, and takes that cell's parity
      // too.
      EXPECT_EQ(f->cell, 0);
      continue;
    }
    outer++;
    EXPECT_EQ(f->flags, f->cell == 0 ? FACE_PARITY : 0);
  }
  EXPECT_EQ(outer, 10);
  EXPECT_TRUE(inset->check(true));
  EXPECT_EQ(inset->numHoles(), 0);
}

TEST(FaceMesher, DrawingMeshOfABlockDrawsTheOuterCellsWithTheirBevels) {
  // The empty list gives an empty block; the loops below fill it through setState.
  auto v = cubes(3, 3, 3, {});
  for (unsigned z = 0; z < 3; z++)
    for (unsigned y = 0; y < 3; y++)
      for (unsigned x = 0; x < 3; x++) v->setState(x, y, z, voxel_c::FILLED);
  Mesh m(v->getDrawingMesh());
  std::set<int> drawn;
  int outer = 0;
  std::vector<int> bevels(27, 0), bevelTriangles(27, 0);
  for (int i = 0; i < m->numFaces(); i++) {
    const Face* f = m->face(i);
    drawn.insert(f->cell);
    // Undoes the index x + 3 * (y + 3 * z). Cell 13 gives 1, 1, 1, the centre; cell 5 gives 2, 1,
    // 0.
    const int x = f->cell % 3, y = f->cell / 3 % 3, z = f->cell / 9;
    const int parity = (x + y + z) % 2 == 0 ? FACE_PARITY : 0;
    if (f->facet >= 0) {
      outer++;
      EXPECT_EQ(f->flags, parity);
    } else {
      EXPECT_EQ(f->flags, 0x18 + parity);
      bevels[f->cell]++;
      bevelTriangles[f->cell] += f->size() == 3;
    }
    EXPECT_EQ(f->edge()->twin(), nullptr);  // not finalized
  }
  EXPECT_EQ(drawn.size(), 26u);
  // The centre cell has a filled neighbour on all six sides, so it adds neither faces nor bevels.
  EXPECT_EQ(drawn.count(13), 0u);
  // Six sides of the block with nine squares each.
  EXPECT_EQ(outer, 54);
  for (int c = 0; c < 27; c++) {
    if (c == 13) continue;
    // A cube has twelve edges and eight corners. An edge bevel is a quadrilateral and a corner
    // bevel a triangle, which makes 20 with 8 triangles, even for cells whose faces are partly
    // covered.
    EXPECT_EQ(bevels[c], 20) << c;
    EXPECT_EQ(bevelTriangles[c], 8) << c;
  }
  EXPECT_EQ(countFaces(*m, 0x28, -1) + countFaces(*m, 0x29, -1), 0);
}

TEST(FaceMesher, SizesBelowTheThresholdCountAsZero) {
  auto one = cubes(1, 1, 1, {{0, 0, 0}});
  auto two = cubes(2, 1, 1, {{0, 0, 0}, {1, 0, 0}});
  struct Case {
    double bevel, offset;
    int faces1, faces2;
  };
  // The limit 0.00001 itself already counts as a size, and negative sizes count as zero. A bevel
  // gives one cell 6 + 12 + 8 = 26 faces and two cells 2 * 26 - 2 = 50. An offset adds four bands
  // to the ten faces of two cells, but none to a single cell, which has no neighbour to join.
  const Case cases[] = {{0.000009, 0, 6, 10}, {0.00001, 0, 26, 50}, {-0.5, 0, 6, 10},
                        {0, 0.000009, 6, 10}, {0, 0.00001, 6, 14}, {0, -1, 6, 10}};
  for (const Case& c : cases) {
    Mesh m1(one->getMeshInternal(c.bevel, c.offset, false)), m2(two->getMeshInternal(c.bevel, c.offset, false));
    EXPECT_EQ(m1->numFaces(), c.faces1) << c.bevel << " " << c.offset;
    EXPECT_EQ(m2->numFaces(), c.faces2) << c.bevel << " " << c.offset;
  }
}

TEST(FaceMesher, OnlyTheOuterFacesOfAVariableCellCarryTheVariableBit) {
  auto v = cubes(2, 1, 1, {{1, 0, 0}}, voxel_type(3 << 2 | voxel_c::VARIABLE));
  Mesh m(v->getMeshInternal(0.1, 0, false));
  for (int i = 0; i < m->numFaces(); i++) {
    const Face* f = m->face(i);
    EXPECT_EQ(f->cell, 1);
    EXPECT_EQ(f->color, 3);
    // Cell 1 has an odd coordinate sum, so no parity bit mixes into the exact comparison.
    EXPECT_EQ(f->flags, f->facet >= 0 ? FACE_VARIABLE : 0x18);
  }
}

TEST(FaceMesher, FlatMeshOfTheSphereGridIsTheUnionOfRhombicDodecahedra) {
  gridType_c gt(gridType_c::GRID_SPHERES);
  auto v = meshtest::emptyShape(gt, 2, 2, 1);
  v->setState(0, 0, 0, voxel_c::FILLED);
  Mesh one(v->getFlatMesh());
  EXPECT_EQ(one->numFaces(), 12);
  EXPECT_EQ(one->numVertices(), 14);
  v->setState(1, 1, 0, voxel_c::FILLED);
  Mesh two(v->getFlatMesh());
  // Each of the two touching cells loses one of its twelve rhombi.
  EXPECT_EQ(two->numFaces(), 22);
  for (int i = 0; i < two->numFaces(); i++) EXPECT_EQ(two->face(i)->size(), 4);
  EXPECT_TRUE(two->check(true));
  // Each cell has the volume sqrt(2) / 2.
  EXPECT_NEAR(signedVolume(*two), std::sqrt(2.0), 1e-5);
  // The wireframe view of this grid shows its drawing mesh.
  Mesh drawing(v->getDrawingMesh()), wire(v->getWireframeMesh());
  EXPECT_EQ(wire->numFaces(), drawing->numFaces());
  EXPECT_EQ(wire->numVertices(), drawing->numVertices());
  EXPECT_EQ(wire->numHoles(), 0);
}

// A cube shape whose face geometry or neighbours disagree with each other.
class brokenGrid_c : public voxel_0_c {
public:
  enum Fault { FIVE_CORNERS, NO_WAY_BACK, UNEQUAL_SIDES, PARTIAL_CORNERS };
  // The base class fills both cells at once, so the shape has a joint without any setState.
  brokenGrid_c(const gridType_c* gt, Fault fault) : voxel_0_c(2, 1, 1, gt, voxel_c::FILLED), fault(fault) {}

  bool getNeighbor(unsigned int n, unsigned int kind, int x, int y, int z, int* xn, int* yn, int* zn) const override {
    // Cell 1 does not see cell 0.
    if (fault == NO_WAY_BACK && x == 1 && n == 0) {
      *xn = 5, *yn = y, *zn = z;
      // It still reports a neighbour, but one outside the box of two cells, so looking for cell 0
      // from cell 1 finds nothing.
      return true;
    }
    return voxel_0_c::getNeighbor(n, kind, x, y, z, xn, yn, zn);
  }
  void getConnectionFace(int x, int y, int z, int n, double bevel, double offset,
                         std::vector<float>& corners) const override {
    voxel_0_c::getConnectionFace(x, y, z, n, bevel, offset, corners);
    // Six more floats are two more corners, which gives the square on facet 4 six corners instead
    // of four.
    if (fault == FIVE_CORNERS && n == 4) corners.insert(corners.end(), {0, 0, 0, 0, 0, 0});
    // Nine floats are three whole corners. The count still divides by three but differs from the
    // twelve floats of the opposite square.
    if (fault == UNEQUAL_SIDES && x == 1 && n == 0) corners.resize(9);
    // Both squares at the joint are cut to ten floats, so their sizes agree and only the division
    // by three fails.
    if (fault == PARTIAL_CORNERS && n >= 0 && (n == 3 || (x == 1 && n == 0))) corners.resize(10);
  }

private:
  Fault fault;
};

TEST(FaceMesher, FacesThatDoNotFitFailTheirChecks) {
  gridType_c gt(gridType_c::GRID_CUBES);
  struct Case {
    brokenGrid_c::Fault fault;
    double offset;
    std::string text;
  };
  // The first fault lies in a face by itself and shows without an offset. The others concern the
  // pair of faces at a joint, which are compared only when an offset calls for a band between
  // them.
  const Case cases[] = {{brokenGrid_c::FIVE_CORNERS, 0, "0"},
                        {brokenGrid_c::NO_WAY_BACK, 0.1, "found"},
                        {brokenGrid_c::UNEQUAL_SIDES, 0.1, "faceCorners.size() == faceCorners2.size()"},
                        {brokenGrid_c::PARTIAL_CORNERS, 0.1, "faceCorners.size() % 3 == 0"}};
  for (const Case& c : cases) {
    brokenGrid_c v(&gt, c.fault);
    EXPECT_EQ(assertionOf([&] { Mesh m(v.getMeshInternal(0, c.offset, false)); }), c.text);
  }
}

double cellVolume(gridType_c::gridType g, const std::array<int, 3>& c) {
  switch (g) {
    case gridType_c::GRID_CUBES: return 1;
    case gridType_c::GRID_PRISMS: return std::sqrt(3.0) / 4;
    case gridType_c::GRID_SPHERES: return std::sqrt(2.0) / 2;
    case gridType_c::GRID_TETRA_24: return 1.0 / 3;
    // Five tetrahedra fill a unit cube: a centre one of 1/3 and four corner ones of 1/6 each,
    // together 1. The centre ones lie at x % 3 == 1.
    default: return c[0] % 3 == 1 ? 1.0 / 3 : 1.0 / 6;
  }
}

struct RandomShapes {
  gridType_c::gridType grid;
  unsigned sx, sy, sz;
};

// The mesh and whether building it wrote a line about open half-edges.
Mesh capture(const std::function<Polyhedron*()>& make, bool& closedOpenings) {
  testing::internal::CaptureStderr();
  Mesh m;
  try {
    m.reset(make());
  } catch (...) {
    // The capture has to be ended before the exception leaves, since googletest allows only one at
    // a time and the next call would abort.
    testing::internal::GetCapturedStderr();
    throw;
  }
  closedOpenings = testing::internal::GetCapturedStderr().find("closeSurface") != std::string::npos;
  return m;
}

TEST(FaceMesher, RandomShapesOfEveryGridGiveClosedMeshesOfTheirTopologyAndVolume) {
  const RandomShapes grids[] = {{gridType_c::GRID_CUBES, 4, 4, 4},
                                {gridType_c::GRID_PRISMS, 5, 4, 3},
                                {gridType_c::GRID_SPHERES, 5, 5, 4},
                                {gridType_c::GRID_TETRA_24, 10, 5, 5},
                                {gridType_c::GRID_TETRA_5, 6, 6, 3}};
  for (const RandomShapes& g : grids) {
    gridType_c gt(g.grid);
    // The generator's sequence is fixed by the standard, so a failing grid and trial number name
    // the same shape again on every run.
    std::mt19937 rng(17 + g.grid);
    // Kept across all trials of a grid: one shape with such a contact is enough.
    bool separatedContact = false;
    for (int trial = 0; trial < 15; trial++) {
      auto v = meshtest::emptyShape(gt, g.sx, g.sy, g.sz);
      for (unsigned z = 0; z < g.sz; z++)
        for (unsigned y = 0; y < g.sy; y++)
          for (unsigned x = 0; x < g.sx; x++)
            if (v->validCoordinate(x, y, z) && rng() % 3 == 0)
              v->setState(x, y, z, rng() % 4 == 0 ? voxel_c::VARIABLE : voxel_c::FILLED);
      // The expected topology and volume come from the cells themselves and not from a mesh, so
      // they are independent of the mesher under test.
      const meshtest::shapeCells_s cells = meshtest::cellsAndFaces(*v);
      double volume = 0;
      for (const auto& c : cells.cells) volume += cellVolume(g.grid, c);
      SCOPED_TRACE(testing::Message() << "grid " << g.grid << " trial " << trial);

      bool wrote = false;
      Mesh flat = capture([&] { return v->getFlatMesh(); }, wrote);
      EXPECT_FALSE(wrote);
      EXPECT_TRUE(flat->check(true));
      EXPECT_EQ(flat->numHoles(), 0);
      EXPECT_EQ(eulerCharacteristic(*flat), meshtest::flatEulerCharacteristic(cells));
      EXPECT_NEAR(signedVolume(*flat), volume, 1e-4);

      // The sphere grid's wireframe view is its unfinalized drawing mesh.
      if (g.grid == gridType_c::GRID_SPHERES) continue;
      Mesh wire = capture([&] { return v->getWireframeMesh(); }, wrote);
      EXPECT_FALSE(wrote);
      EXPECT_TRUE(wire->check(true));
      EXPECT_EQ(wire->numHoles(), 0);
      EXPECT_EQ(eulerCharacteristic(*wire), meshtest::facewiseEulerCharacteristic(cells, &separatedContact));
      // Gap and bevels take some material away, so the volume is only bounded here, not computed.
      EXPECT_GT(signedVolume(*wire), 0.5 * volume);
      EXPECT_LT(signedVolume(*wire), volume);
    }
    // Some pieces touched along an edge or at a corner only.
    if (g.grid != gridType_c::GRID_SPHERES) {
      EXPECT_TRUE(separatedContact) << g.grid;
    }
  }
}

TEST(FaceMesher, ComponentsAndTunnelsOfCubeShapes) {
  struct Case {
    const char* name;
    unsigned sx, sy, sz;
    std::vector<meshtest::Cell> cells;
    int flat, wire;
  };
  // The ring is a torus, with 0. The hollow block has an outer and an inner surface, 2 + 2 = 4.
  std::vector<meshtest::Cell> ring, hollow;
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 3; x++)
      if (x != 1 || y != 1) ring.push_back({x, y, 0});
  for (int z = 0; z < 3; z++)
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 3; x++)
        if (x != 1 || y != 1 || z != 1) hollow.push_back({x, y, z});
  // Pieces that touch along an edge share its corners in the flat mesh, so
  // they form one pinched surface there; the wireframe parts them.
  const Case cases[] = {{"one cell", 1, 1, 1, {{0, 0, 0}}, 2, 2},
                        {"two pieces", 3, 1, 1, {{0, 0, 0}, {2, 0, 0}}, 4, 4},
                        {"ring", 3, 3, 1, ring, 0, 0},
                        {"cavity", 3, 3, 3, hollow, 4, 4},
                        {"along an edge", 2, 2, 1, {{0, 0, 0}, {1, 1, 0}}, 2, 4},
                        {"at a corner", 2, 2, 2, {{0, 0, 0}, {1, 1, 1}}, 3, 4}};
  for (const Case& c : cases) {
    auto v = cubes(c.sx, c.sy, c.sz, c.cells);
    Mesh flat(v->getFlatMesh()), wire(v->getWireframeMesh());
    // Along an edge two corners are shared but the edges still count per face pair: 14 - 24 + 12 =
    // 2. At a corner one is shared: 15 - 24 + 12 = 3.
    EXPECT_EQ(eulerCharacteristic(*flat), c.flat) << c.name;
    EXPECT_EQ(eulerCharacteristic(*wire), c.wire) << c.name;
    EXPECT_EQ(wire->numHoles(), 0) << c.name;
  }
}

}  // namespace
