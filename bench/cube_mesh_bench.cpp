// Cube-mesher speed at the exporter's default sizes (gap 0.001, bevel 0.03
// of a cell): the six pieces of a burr and a random 12 x 12 x 12 shape with
// half of its cells filled, in triangles and milliseconds per mesh.

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "burr_pieces.h"
#include "cubepolyhedron.h"
#include "gridtype.h"
#include "polyhedron.h"
#include "voxel.h"

namespace {

constexpr double GAP = 0.001;
constexpr double BEVEL = 0.03;

const gridType_c cubeGrid(gridType_c::GRID_CUBES);

std::unique_ptr<voxel_c> randomShape() {
  std::unique_ptr<voxel_c> v(cubeGrid.getVoxel(12, 12, 12, 0));
  std::mt19937 rng(12);
  for (unsigned z = 0; z < 12; z++)
    for (unsigned y = 0; y < 12; y++)
      for (unsigned x = 0; x < 12; x++)
        if (rng() % 2) v->setState(x, y, z, voxel_c::FILLED);
  return v;
}

// Meshes the shapes `rounds` times; prints triangles per round and the mean
// milliseconds of one round.
void measure(const char* name, const std::vector<const voxel_c*>& shapes, bool chamfers, int rounds) {
  long triangles = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; i++) {
    triangles = 0;
    for (const voxel_c* shape : shapes) {
      std::string err;
      std::unique_ptr<Polyhedron> mesh(cubePolyhedron(*shape, GAP, BEVEL, chamfers, err));
      if (!mesh) {
        std::printf("%s: failed: %s\n", name, err.c_str());
        return;
      }
      triangles += mesh->numFaces();
    }
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-22s %-10s %8ld triangles %9.3f ms\n", name, chamfers ? "chamfered" : "sharp", triangles, ms / rounds);
}

}  // namespace

int main() {
  const auto burr = burrPieces::pieces(cubeGrid);
  std::vector<const voxel_c*> burrShapes;
  for (const auto& p : burr) burrShapes.push_back(p.get());
  const auto random = randomShape();
  for (bool chamfers : {true, false}) {
    measure("six-piece burr", burrShapes, chamfers, 50);
    measure("random 12x12x12", {random.get()}, chamfers, 5);
  }
  return 0;
}
