// Cube-grid export speed: the six pieces of a burr through the exporter of
// the cube grids at its defaults (unit 10, bevel 0.3, offset 0.01), with
// and without interior chamfers, in triangles and milliseconds per burr.
// The sphere-grid export is measured by sphere_mesh_bench.

#include <chrono>
#include <cstdio>
#include <memory>

#include "burr_pieces.h"
#include "gridtype.h"
#include "polyhedron.h"
#include "stl.h"
#include "stl_0.h"

namespace {

constexpr unsigned INTERIOR_CHAMFERS = 5;
constexpr int ROUNDS = 50;

const gridType_c cubeGrid(gridType_c::GRID_CUBES);

void measure(bool chamfers) {
  const auto burr = burrPieces::pieces(cubeGrid);
  stlExporter_0_c exporter;
  exporter.setParameter(INTERIOR_CHAMFERS, chamfers ? 1 : 0);
  long triangles = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < ROUNDS; i++) {
    triangles = 0;
    for (const auto& piece : burr) {
      try {
        std::unique_ptr<Polyhedron> mesh(exporter.getMesh(*piece));
        triangles += mesh->numFaces();
      } catch (const stlException_c& x) {
        std::printf("six-piece burr: refused: %s\n", x.message.c_str());
        return;
      }
    }
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-16s %-12s %8ld triangles %9.3f ms\n", "six-piece burr", chamfers ? "all edges" : "convex edges",
              triangles, ms / ROUNDS);
}

}  // namespace

int main() {
  measure(true);
  measure(false);
  return 0;
}
