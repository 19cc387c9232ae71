// Minkowski-mesher speed at the printable view's sizes (gap 0.02, bevel
// 0.05, interior chamfers): the six prisms around a lattice point, a
// ten-cell prism piece and a ten-cell piece on each tetrahedral grid. Each
// piece is meshed in several orientations, which feed its cells, and so its
// hulls, to the booleans in other orders; a call that stalled would show
// here. Then the exporter on pieces and values that once took minutes:
// gaps far below float resolution, a unit so small that the gap empties
// the solid, and a piece at the defaults. Last, random face-connected
// pieces of 4 to 12 cells on the three grids, at the exporter's defaults
// and at random gaps and bevels, each with interior chamfers on and off,
// with the slowest call and how many took longer than the goal. Prints
// seconds and triangles of every run. An argument runs only the pieces
// whose name contains it.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gridtype.h"
#include "minkmesh.h"
#include "polyhedron.h"
#include "stl.h"
#include "stl_0.h"
#include "voxel.h"

namespace {

const int ORIENTATIONS = 3;

struct case_s {
  const char* name;
  gridType_c::gridType grid;
  unsigned sx, sy, sz;
  size_t cells;
  unsigned seed;
};

// `count` cells grown from the box's middle, each a face neighbour of one before.
std::unique_ptr<voxel_c> grownShape(const gridType_c& gt, const case_s& c) {
  std::unique_ptr<voxel_c> shape(gt.getVoxel(c.sx, c.sy, c.sz, 0));
  std::mt19937 rng(c.seed);
  std::vector<std::array<int, 3>> cells;
  std::vector<std::array<int, 3>> valid;
  for (unsigned z = 0; z < c.sz; z++)
    for (unsigned y = 0; y < c.sy; y++)
      for (unsigned x = 0; x < c.sx; x++)
        if (shape->validCoordinate(x, y, z)) valid.push_back({int(x), int(y), int(z)});
  cells.push_back(valid[valid.size() / 2]);
  shape->setState(cells[0][0], cells[0][1], cells[0][2], voxel_c::FILLED);
  while (cells.size() < c.cells) {
    const auto from = cells[rng() % cells.size()];
    int x, y, z;
    if (!shape->getNeighbor(rng() % 8, 0, from[0], from[1], from[2], &x, &y, &z) || x < 0 || y < 0 || z < 0 ||
        unsigned(x) >= c.sx || unsigned(y) >= c.sy || unsigned(z) >= c.sz || !shape->validCoordinate(x, y, z) ||
        shape->getState(x, y, z) != voxel_c::EMPTY)
      continue;
    shape->setState(x, y, z, voxel_c::FILLED);
    cells.push_back({x, y, z});
  }
  return shape;
}

// The six prism cells around one lattice point of a 4 x 2 box: those whose
// faces share a corner that six cells have.
std::unique_ptr<voxel_c> hexagon(const gridType_c& gt) {
  std::unique_ptr<voxel_c> shape(gt.getVoxel(4, 2, 1, 0));
  std::map<std::array<float, 3>, std::set<std::array<int, 2>>> around;
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 4; x++)
      for (int n = 0; n < 5; n++) {
        std::vector<float> f;
        shape->getConnectionFace(x, y, 0, n, 0, 0, f);
        for (size_t i = 0; i + 2 < f.size(); i += 3) around[{f[i], f[i + 1], f[i + 2]}].insert({x, y});
      }
  for (const auto& [corner, cells] : around)
    if (cells.size() == 6) {
      for (const auto& c : cells) shape->setState(c[0], c[1], 0, voxel_c::FILLED);
      break;
    }
  return shape;
}

void run(const char* name, voxel_c& shape) {
  for (int turn = 0; turn < ORIENTATIONS; turn++) {
    if (turn > 0) shape.transform(unsigned(turn));
    std::string err;
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<Polyhedron> mesh(minkMesh::polyhedron(shape, 0.02, 0.05, true, err));
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (mesh)
      std::printf("%-26s orientation %d %8.3f s %7d triangles\n", name, turn, s, mesh->numFaces());
    else
      std::printf("%-26s orientation %d %8.3f s failed: %s\n", name, turn, s, err.c_str());
    std::fflush(stdout);
  }
}

// One of the exporter's cases: its shape's cells and the exporter's values.
struct exportCase_s {
  const char* name;
  gridType_c::gridType grid;
  unsigned sx, sy, sz;
  std::vector<std::array<int, 3>> cells;
  double unit, bevel, offset;
  bool chamfers;
};

const std::vector<std::array<int, 3>> PRISM_13 = {{0, 0, 1}, {0, 2, 1}, {1, 2, 1}, {2, 0, 1}, {2, 2, 1},
                                                  {3, 0, 1}, {3, 1, 1}, {3, 2, 1}, {4, 0, 1}, {4, 1, 1},
                                                  {4, 2, 1}, {5, 0, 1}, {5, 1, 1}};

const exportCase_s EXPORTS[] = {
    {"export grid 3 cell, offset 1e-9", gridType_c::GRID_TETRA_24, 9, 8, 7, {{6, 2, 0}}, 10, 0.3, 1e-9, true},
    {"export grid 4 twelve cells, defaults",
     gridType_c::GRID_TETRA_5,
     18,
     18,
     18,
     {{11, 6, 8}, {11, 6, 9}, {12, 5, 9}, {12, 6, 8}, {12, 6, 9}, {13, 7, 7}, {13, 7, 10}, {14, 5, 11}, {14, 6, 5},
      {14, 6, 6}, {14, 6, 11}, {15, 6, 11}},
     10,
     0.3,
     0.01,
     true},
    {"export prism 13 cells, defaults", gridType_c::GRID_PRISMS, 8, 3, 4, PRISM_13, 10, 0.3, 0.01, true},
    {"export prism 13 cells, unit 1e-5, chamfers", gridType_c::GRID_PRISMS, 8, 3, 4, PRISM_13, 1e-5, 0.3, 0.01, true},
    {"export prism 13 cells, unit 1e-5", gridType_c::GRID_PRISMS, 8, 3, 4, PRISM_13, 1e-5, 0.3, 0.01, false},
};

// Grown pieces for the exporter: the name, the piece, and the offset.
struct grownExport_s {
  const char* name;
  case_s piece;
  double offset;
};

const grownExport_s GROWN_EXPORTS[] = {
    {"export grid 4 eight cells, offset 1e-9", {"", gridType_c::GRID_TETRA_5, 6, 6, 3, 8, 4}, 1e-9},
    {"export grid 3 eleven cells, defaults", {"", gridType_c::GRID_TETRA_24, 10, 5, 5, 11, 5}, 0.01},
};

// The outcome and seconds of one exporter call.
struct exportRun_s {
  std::string outcome;
  double seconds;
};

exportRun_s exportOnce(const exportCase_s& c, voxel_c& shape) {
  stlExporter_0_c e;
  const double values[] = {c.unit, 0, 0, c.bevel, c.offset, c.chamfers ? 1.0 : 0.0};
  for (unsigned i = 0; i < 6; i++) e.setParameter(i, values[i]);
  const auto start = std::chrono::steady_clock::now();
  std::string outcome;
  try {
    std::unique_ptr<Polyhedron> mesh(e.getMesh(shape));
    outcome = std::to_string(mesh->numFaces()) + " triangles";
  } catch (const stlException_c& x) {
    outcome = "refused: " + x.message;
  }
  return {outcome, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

void runExport(const exportCase_s& c, voxel_c& shape) {
  const exportRun_s r = exportOnce(c, shape);
  std::printf("%-44s %8.3f s %s\n", c.name, r.seconds, r.outcome.c_str());
  std::fflush(stdout);
}

const int RANDOM_PIECES = 30;

// Random pieces at the exporter's defaults (`randomValues` false), or at a
// gap and a bevel drawn log-uniformly between 1e-9 and 1 cell each.
void runRandomExports(const char* name, bool randomValues, double goal) {
  std::mt19937 rng(20270102);
  const gridType_c::gridType grids[] = {gridType_c::GRID_PRISMS, gridType_c::GRID_TETRA_24, gridType_c::GRID_TETRA_5};
  double slowest = 0;
  int calls = 0, late = 0, refused = 0;
  auto logUniform = [&] { return std::pow(10.0, -9.0 * double(rng()) / double(rng.max())); };
  for (int i = 0; i < RANDOM_PIECES; i++) {
    const case_s piece{"", grids[i % 3], 12, 12, 12, size_t(4 + rng() % 9), unsigned(rng())};
    const gridType_c gt(piece.grid);
    auto shape = grownShape(gt, piece);
    exportCase_s c{name, piece.grid, 0, 0, 0, {}, 10, 0.3, 0.01, true};
    if (randomValues) {
      c.bevel = c.unit * logUniform();
      c.offset = c.unit * logUniform();
    }
    for (bool chamfers : {true, false}) {
      c.chamfers = chamfers;
      const exportRun_s r = exportOnce(c, *shape);
      std::printf("%-30s grid %u, %2zu cells, bevel %.3g, offset %.3g, chamfers %-3s %8.3f s %s\n", name,
                  unsigned(piece.grid), piece.cells, c.bevel, c.offset, chamfers ? "on" : "off", r.seconds,
                  r.outcome.c_str());
      std::fflush(stdout);
      calls++;
      slowest = std::max(slowest, r.seconds);
      late += r.seconds > goal;
      refused += r.outcome.rfind("refused", 0) == 0;
    }
  }
  std::printf("%-30s %d calls, %d refused, slowest %.3f s, %d over %.0f s\n", name, calls, refused, slowest, late,
              goal);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  auto chosen = [&](const char* name) { return std::string(name).find(only) != std::string::npos; };
  const gridType_c prisms(gridType_c::GRID_PRISMS);
  auto hex = hexagon(prisms);
  if (chosen("six-prism hexagon")) run("six-prism hexagon", *hex);
  const case_s pieces[] = {{"ten-cell prism piece", gridType_c::GRID_PRISMS, 6, 4, 3, 10, 1},
                           {"ten-cell grid 3 piece", gridType_c::GRID_TETRA_24, 10, 5, 5, 10, 2},
                           {"ten-cell grid 4 piece", gridType_c::GRID_TETRA_5, 6, 6, 3, 10, 3}};
  for (const case_s& c : pieces) {
    if (!chosen(c.name)) continue;
    const gridType_c gt(c.grid);
    auto shape = grownShape(gt, c);
    run(c.name, *shape);
  }
  for (const exportCase_s& c : EXPORTS) {
    if (!chosen(c.name)) continue;
    const gridType_c gt(c.grid);
    std::unique_ptr<voxel_c> shape(gt.getVoxel(c.sx, c.sy, c.sz, 0));
    for (const auto& p : c.cells) shape->setState(p[0], p[1], p[2], voxel_c::FILLED);
    runExport(c, *shape);
  }
  for (const grownExport_s& g : GROWN_EXPORTS) {
    if (!chosen(g.name)) continue;
    const gridType_c gt(g.piece.grid);
    auto shape = grownShape(gt, g.piece);
    runExport({g.name, g.piece.grid, 0, 0, 0, {}, 10, 0.3, g.offset, true}, *shape);
  }
  if (chosen("export random pieces, defaults")) runRandomExports("export random pieces, defaults", false, 10);
  if (chosen("export random pieces, values")) runRandomExports("export random pieces, values", true, 60);
}
