// The flat, drawing and wireframe meshes of fixed shapes of every grid,
// compared by digest with the meshes the face mesher and the hole filling
// gave when these figures were taken. A change of any position, link, order
// or tag shows here: a speed-up must leave every digest as it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>

#include "gridtype.h"
#include "mesh_digest.h"
#include "mesh_test_support.h"
#include "polyhedron.h"
#include "voxel.h"

namespace {

struct DigestCase {
  gridType_c::gridType grid;
  unsigned sx, sy, sz;
  unsigned seed;
  unsigned density;  // a cell is set with a chance of density / 6
  // The sphere grid's drawing and wireframe meshes come from a mesher of
  // its own; only its flat mesh is the face mesher's (0 for the others).
  uint64_t flat, drawing, wireframe;
};

// Cells of random colours, one in five variable.
std::unique_ptr<voxel_c> shapeOf(const gridType_c& gt, const DigestCase& c) {
  auto v = meshtest::emptyShape(gt, c.sx, c.sy, c.sz);
  std::mt19937 rng(c.seed);
  for (unsigned z = 0; z < c.sz; z++)
    for (unsigned y = 0; y < c.sy; y++)
      for (unsigned x = 0; x < c.sx; x++)
        if (v->validCoordinate(x, y, z) && rng() % 6 < c.density)
          v->set(x, y, z, voxel_type((rng() % 4) << 2 | (rng() % 5 == 0 ? voxel_c::VARIABLE : voxel_c::FILLED)));
  return v;
}

uint64_t digestOf(Polyhedron* m) { return meshtest::meshDigest_c(*std::unique_ptr<Polyhedron>(m)).value(); }

TEST(MeshDigest, TheMeshesOfFixedShapesOfEveryGridStayTheSame) {
  const DigestCase cases[] = {
      // clang-format off
      {gridType_c::GRID_CUBES,     5, 5, 5, 1, 3, 0x78ca8ce253aa07eaULL, 0xbc0b36d7c67c67deULL, 0xca877f0aeb5e04c2ULL},
      {gridType_c::GRID_CUBES,     5, 4, 4, 2, 5, 0x36ac214ecfd54318ULL, 0x292ae8a1ac35600bULL, 0x8ebb23d9c539b375ULL},
      {gridType_c::GRID_CUBES,     4, 4, 4, 3, 6, 0xdb6820dc3815c6e0ULL, 0x9af868ec56d1ad54ULL, 0x0855d8532dc47580ULL},
      {gridType_c::GRID_PRISMS,    6, 5, 4, 4, 3, 0x7a263c8a7f4c09afULL, 0xb0791e5650bc5071ULL, 0x31ea3cdd250281a4ULL},
      {gridType_c::GRID_PRISMS,    5, 4, 3, 5, 5, 0x3a8a1b56aa487cbdULL, 0x83b0dff20e6d62e5ULL, 0x0a6fd25366f754bdULL},
      {gridType_c::GRID_SPHERES,   5, 5, 4, 6, 3, 0x5d951166561fb6a8ULL, 0, 0},
      {gridType_c::GRID_SPHERES,   4, 4, 4, 7, 6, 0x9d50902e8d423d5bULL, 0, 0},
      {gridType_c::GRID_TETRA_24, 10, 5, 5, 8, 3, 0x0d7d06d7b9a72cdaULL, 0xe34b3876832020c8ULL, 0x82c763fb6db56082ULL},
      {gridType_c::GRID_TETRA_24,  8, 4, 4, 9, 5, 0xdafd2c84c9b403a4ULL, 0x575c3fa34cafbfe6ULL, 0xd109de4f4a27074aULL},
      {gridType_c::GRID_TETRA_5,   9, 6, 6, 10, 3, 0xa5ae37a7b0468599ULL, 0x5659a62ae2916075ULL, 0x98fb3f2f849653d8ULL},
      {gridType_c::GRID_TETRA_5,   6, 6, 3, 11, 5, 0x89dfb824abf52892ULL, 0x0526332ed152e17aULL, 0xc6599b06fd0cac2cULL},
      // clang-format on
  };
  for (const DigestCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "grid " << c.grid << " seed " << c.seed);
    gridType_c gt(c.grid);
    auto v = shapeOf(gt, c);
    EXPECT_EQ(digestOf(v->getFlatMesh()), c.flat);
    if (c.grid == gridType_c::GRID_SPHERES) continue;
    EXPECT_EQ(digestOf(v->getDrawingMesh()), c.drawing);
    EXPECT_EQ(digestOf(v->getWireframeMesh()), c.wireframe);
  }
}

}  // namespace
