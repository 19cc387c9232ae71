// Face-mesher speed: the flat, drawing and wireframe meshes of a full
// 16 x 16 x 16 cube-grid shape and of a random 20 x 20 x 20 shape with half
// of its cells filled, in faces made per second.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <random>

#include "gridtype.h"
#include "polyhedron.h"
#include "voxel.h"

namespace {

// At namespace scope because shapes keep a pointer to their grid, so it has to outlive each of
// them.
const gridType_c cubeGrid(gridType_c::GRID_CUBES);

std::unique_ptr<voxel_c> fullShape() {
  return std::unique_ptr<voxel_c>(cubeGrid.getVoxel(16, 16, 16, voxel_c::FILLED));
}

std::unique_ptr<voxel_c> randomShape() {
  std::unique_ptr<voxel_c> v(cubeGrid.getVoxel(20, 20, 20, 0));
  // The fixed seed, with one draw per cell in z, y, x order, gives the same shape on every run, so
  // timings stay comparable.
  std::mt19937 rng(20);
  for (unsigned z = 0; z < 20; z++)
    for (unsigned y = 0; y < 20; y++)
      for (unsigned x = 0; x < 20; x++)
        if (rng() % 2) v->setState(x, y, z, voxel_c::FILLED);
  return v;
}

// The three meshers share this signature, so a member pointer lets one benchmark body time them
// all.
typedef Polyhedron* (voxel_c::*meshOf_t)() const;

void meshBench(benchmark::State& state, std::unique_ptr<voxel_c> (*shape)(), meshOf_t mesh) {
  // Built once, before the timed loop, so only meshing is measured.
  const std::unique_ptr<voxel_c> v = shape();
  int64_t faces = 0;
  for (auto _ : state) {
    // The caller owns the returned mesh; it is freed at the end of each pass, inside the timed
    // part.
    std::unique_ptr<Polyhedron> m(((*v).*mesh)());
    faces += m->numFaces();
    benchmark::DoNotOptimize(m.get());
  }
  // The total runs over all iterations, so it is divided here to give the faces of one mesh, while
  // the rate below needs the undivided total: 10 passes of 600 faces in 2 s report 600 faces and
  // 3000 per second.
  state.counters["faces"] = double(faces) / double(state.iterations());
  state.counters["faces_per_second"] = benchmark::Counter(double(faces), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(meshBench, full16_flat, fullShape, &voxel_c::getFlatMesh)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(meshBench, full16_drawing, fullShape, &voxel_c::getDrawingMesh)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(meshBench, full16_wireframe, fullShape, &voxel_c::getWireframeMesh)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(meshBench, random20_flat, randomShape, &voxel_c::getFlatMesh)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(meshBench, random20_drawing, randomShape, &voxel_c::getDrawingMesh)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(meshBench, random20_wireframe, randomShape, &voxel_c::getWireframeMesh)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
