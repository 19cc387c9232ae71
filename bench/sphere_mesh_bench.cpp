// Sphere mesher speed: a square pyramid of spheres in a 4 x 4 x 4 sphere-grid
// box (layer z holds the lattice cells of the square z/2 ... 3 - z/2, 20
// spheres, each joined to its neighbours), exported with the sphere-grid
// exporter's defaults at 1, 2 and 3 subdivisions, in triangles made and
// milliseconds per mesh.

#include <benchmark/benchmark.h>

#include <memory>

#include "gridtype.h"
#include "polyhedron.h"
#include "stl_2.h"
#include "voxel.h"

namespace {

const gridType_c sphereGrid(gridType_c::GRID_SPHERES);

std::unique_ptr<voxel_c> pyramid() {
  std::unique_ptr<voxel_c> v(sphereGrid.getVoxel(4, 4, 4, 0));
  for (int z = 0; z < 4; z++)
    for (int y = z / 2; y <= 3 - z / 2; y++)
      for (int x = z / 2; x <= 3 - z / 2; x++)
        if ((x + y + z) % 2 == 0) v->setState(x, y, z, voxel_c::FILLED);
  return v;
}

void pyramidExport(benchmark::State& state) {
  const std::unique_ptr<voxel_c> v = pyramid();
  stlExporter_2_c exporter;
  exporter.setParameter(4, double(state.range(0)));
  int64_t triangles = 0;
  for (auto _ : state) {
    std::unique_ptr<Polyhedron> m(exporter.getMesh(*v));
    triangles = m->numFaces();
    benchmark::DoNotOptimize(m.get());
  }
  state.counters["triangles"] = double(triangles);
}

BENCHMARK(pyramidExport)->ArgName("recursions")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
