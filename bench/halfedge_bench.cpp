// Building and finalizing large half-edge meshes: the surface of a solid
// block of cubes, separate boxes, and a checkerboard of cubes that touch
// along edges only (every such edge is paired by angle). Each benchmark
// reports faces per second; the consistency-check benchmarks give the part
// of finalize that the checks take (finalize runs check(false) twice and
// check(true) once).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "polyhedron.h"
#include "vertexlist.h"

namespace {

enum layout { SOLID, SEPARATE, CHECKERBOARD };

// The unit cube faces at cell (x, y, z), corners counter-clockwise seen from
// outside, by direction -z, +z, -y, +y, -x, +x.
const int cubeFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
const int faceStep[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};

bool filled(layout l, int n, int x, int y, int z) {
  if (x < 0 || y < 0 || z < 0 || x >= n || y >= n || z >= n) return false;
  return l != CHECKERBOARD || (x + y + z) % 2 == 0;
}

// The n x n x n cells of the layout, welded through a vertex list; separate
// boxes sit two units apart.
std::unique_ptr<Polyhedron> buildMesh(layout l, int n) {
  auto mesh = std::make_unique<Polyhedron>();
  vertexList_c vertices(mesh.get());
  const float spacing = l == SEPARATE ? 2.0f : 1.0f;
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        if (!filled(l, n, x, y, z)) continue;
        for (int f = 0; f < 6; ++f) {
          const int* s = faceStep[f];
          if (l == SOLID && filled(l, n, x + s[0], y + s[1], z + s[2])) continue;
          std::vector<int> corners;
          for (int c : cubeFaces[f])
            corners.push_back(vertices.get(spacing * x + (c & 1), spacing * y + (c >> 1 & 1), spacing * z + (c >> 2)));
          mesh->addFace(corners);
        }
      }
  return mesh;
}

// Sizes that give about 100,000 faces.
int sizeFor(layout l) { return l == SOLID ? 129 : l == SEPARATE ? 26 : 33; }

void BM_Build(benchmark::State& state) {
  const layout l = layout(state.range(0));
  int faces = 0;
  for (auto _ : state) {
    auto mesh = buildMesh(l, sizeFor(l));
    faces = mesh->numFaces();
    benchmark::DoNotOptimize(mesh.get());
  }
  state.counters["faces"] = faces;
  state.counters["faces/s"] = benchmark::Counter(faces, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Finalize(benchmark::State& state) {
  const layout l = layout(state.range(0));
  int faces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto mesh = buildMesh(l, sizeFor(l));
    faces = mesh->numFaces();
    state.ResumeTiming();
    mesh->finalize();
    state.PauseTiming();
    mesh.reset();
    state.ResumeTiming();
  }
  state.counters["faces"] = faces;
  state.counters["faces/s"] = benchmark::Counter(faces, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Check(benchmark::State& state) {
  const layout l = layout(state.range(0));
  const bool holesFilled = state.range(1);
  auto mesh = buildMesh(l, sizeFor(l));
  mesh->finalize();
  for (auto _ : state) benchmark::DoNotOptimize(mesh->check(holesFilled));
  state.counters["faces"] = mesh->numFaces();
  state.counters["faces/s"] = benchmark::Counter(mesh->numFaces(), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_Build)->ArgName("layout")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Finalize)->ArgName("layout")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Check)->ArgNames({"layout", "holesFilled"})->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
