// Cube-mesher speed at the exporter's default sizes (gap 0.001, bevel 0.03
// of a cell): the six pieces of a burr and a random 12 x 12 x 12 shape with
// half of its cells filled, in triangles and milliseconds per mesh.

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cubepolyhedron.h"
#include "gridtype.h"
#include "polyhedron.h"
#include "voxel.h"

namespace {

constexpr double GAP = 0.001;
constexpr double BEVEL = 0.03;

const gridType_c cubeGrid(gridType_c::GRID_CUBES);

struct notch_s {
  int x0, x1, y0, y1, z0, z1;  // half-open cell ranges cut out of the stick
};

// A stick of 8 x 2 x 2 cells with notches cut into its middle.
std::unique_ptr<voxel_c> burrStick(const std::vector<notch_s>& notches) {
  std::unique_ptr<voxel_c> v(cubeGrid.getVoxel(8, 2, 2, voxel_c::FILLED));
  for (const notch_s& n : notches)
    for (int z = n.z0; z < n.z1; z++)
      for (int y = n.y0; y < n.y1; y++)
        for (int x = n.x0; x < n.x1; x++) v->setState(x, y, z, voxel_c::EMPTY);
  return v;
}

std::vector<std::unique_ptr<voxel_c>> burrPieces() {
  std::vector<std::unique_ptr<voxel_c>> pieces;
  pieces.push_back(burrStick({}));
  pieces.push_back(burrStick({{2, 6, 0, 1, 1, 2}}));
  pieces.push_back(burrStick({{3, 5, 0, 2, 1, 2}}));
  pieces.push_back(burrStick({{2, 6, 0, 1, 1, 2}, {3, 5, 1, 2, 1, 2}}));
  pieces.push_back(burrStick({{2, 6, 0, 1, 0, 2}, {3, 5, 1, 2, 1, 2}}));
  pieces.push_back(burrStick({{2, 4, 0, 2, 1, 2}, {4, 6, 0, 1, 0, 2}}));
  return pieces;
}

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
  const auto burr = burrPieces();
  std::vector<const voxel_c*> burrShapes;
  for (const auto& p : burr) burrShapes.push_back(p.get());
  const auto random = randomShape();
  for (bool chamfers : {true, false}) {
    measure("six-piece burr", burrShapes, chamfers, 50);
    measure("random 12x12x12", {random.get()}, chamfers, 5);
  }
  return 0;
}
