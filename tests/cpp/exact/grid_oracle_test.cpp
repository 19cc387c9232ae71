#include "cube_oracle.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace zxtest;

namespace {

/* Counts every assembly of a small problem on any grid by brute force: the
 * placements come from turning copies of the pieces with the grid's own
 * transformations and trying every translation the grid allows.
 */
class GridOracle {
public:
  explicit GridOracle(const problem_c& problem) {
    const voxel_c* result = getResultShape(problem);
    for (unsigned i = 0; i < result->getXYZ(); i++)
      if ((result->get(i) & 3) != voxel_c::EMPTY) {
        if ((result->get(i) & 3) == voxel_c::FILLED) filled |= uint64_t(1) << bit.size();
        const unsigned b = bit.size();
        bit[i] = b;
      }
    if (bit.size() > 64) throw std::invalid_argument("oracle result too large");
    const symmetries_c* sym = problem.puzzle.getGridType()->getSymmetries();
    PlacementSearch search(bit.size(), filled, problem.parts.size());
    for (unsigned p = 0; p < problem.parts.size(); p++)
      for (uint64_t mask : placementsOf(problem.getPartShape(p), result, sym->getNumTransformations()))
        search.add(p, mask);
    search.run([this](const PlacementSearch::Choice&) { found++; });
  }

  size_t assemblies() const { return found; }

private:
  std::vector<uint64_t> placementsOf(const voxel_c* shape, const voxel_c* result, unsigned rotations) const {
    std::set<uint64_t> distinct;
    for (unsigned t = 0; t < rotations; t++) {
      std::unique_ptr<voxel_c> turned(shape->getGridType()->getVoxel(shape));
      if (!turned->transform(t)) continue;
      // Every translation that keeps some cell of the turned box over the result's box.
      for (int dz = -int(turned->getZ()); dz <= int(result->getZ()); dz++)
        for (int dy = -int(turned->getY()); dy <= int(result->getY()); dy++)
          for (int dx = -int(turned->getX()); dx <= int(result->getX()); dx++)
            if (turned->onGrid(dx, dy, dz)) {
              const uint64_t mask = maskAt(turned.get(), result, dx, dy, dz);
              if (mask != 0) distinct.insert(mask);
            }
    }
    return {distinct.begin(), distinct.end()};
  }

  /* The cells the shape covers moved by (dx, dy, dz), 0 when one misses the result. */
  uint64_t maskAt(const voxel_c* shape, const voxel_c* result, int dx, int dy, int dz) const {
    uint64_t mask = 0;
    for (unsigned z = 0; z < shape->getZ(); z++)
      for (unsigned y = 0; y < shape->getY(); y++)
        for (unsigned x = 0; x < shape->getX(); x++) {
          if (shape->getState(x, y, z) != voxel_c::FILLED) continue;
          const int rx = int(x) + dx, ry = int(y) + dy, rz = int(z) + dz;
          if (rx < 0 || ry < 0 || rz < 0 || rx >= int(result->getX()) || ry >= int(result->getY()) ||
              rz >= int(result->getZ()))
            return 0;
          const auto it = bit.find(result->getIndex(rx, ry, rz));
          if (it == bit.end()) return 0;
          mask |= uint64_t(1) << it->second;
        }
    return mask;
  }

  std::map<unsigned, unsigned> bit;
  uint64_t filled = 0;
  size_t found = 0;
};

struct GridCase {
  const char* name;
  gridType_c::gridType type;
  unsigned x, y, z, pieces;
  bool holeBlock;
  unsigned seed;
};

/* Cells of the box the grid accepts as shape cells. */
std::set<Cell> gridCells(const GridCase& c) {
  std::set<Cell> cells;
  for (unsigned k = 0; k < c.z; k++)
    for (unsigned j = 0; j < c.y; j++)
      for (unsigned i = 0; i < c.x; i++)
        if (c.type != gridType_c::GRID_SPHERES || (i + j + k) % 2 == 0) cells.insert({int(i), int(j), int(k)});
  return cells;
}

/* Steps between touching cells: faces for cubes and prisms, the twelve neighbours of a sphere. */
std::vector<Cell> touchingSteps(gridType_c::gridType type) {
  if (type != gridType_c::GRID_SPHERES) return faceSteps();
  std::vector<Cell> steps;
  for (int a = 0; a < 3; a++)
    for (int s1 : {-1, 1})
      for (int s2 : {-1, 1}) {
        Cell step = {s1, s2, 0};
        std::rotate(step.begin(), step.begin() + a, step.end());
        steps.push_back(step);
      }
  return steps;
}

/* Whether no rotation but the identity maps the shape onto itself; a flat
 * shape always keeps the reflection through its own plane.
 */
bool withoutRotations(const voxel_c* shape) {
  const symmetries_c* sym = shape->getGridType()->getSymmetries();
  for (unsigned t = 1; t < sym->getNumTransformations(); t++)
    if (sym->symmetrieContainsTransformation(shape->selfSymmetries(), t)) return false;
  return true;
}

/* A result that no rotation maps onto itself, cut at random into connected
 * pieces (and a block of variable cells when asked), so that it has an
 * assembly.
 */
TestPuzzle rotationFreePuzzle(const GridCase& c) {
  std::mt19937 rng(c.seed);
  while (true) {
    TestPuzzle t(c.type);
    std::set<Cell> space = gridCells(c);
    for (int e = 0; e < 2; e++) {
      auto it = space.begin();
      std::advance(it, rng() % space.size());
      space.erase(it);
    }
    std::vector<CellSet> blocks = cutIntoBlocks(rng, space, c.pieces + (c.holeBlock ? 1 : 0), touchingSteps(c.type));
    if (blocks.empty()) continue;
    const unsigned r = t.puzzle->addShape(c.x, c.y, c.z);
    voxel_c* result = t.puzzle->getShape(r);
    for (unsigned b = 0; b < blocks.size(); b++)
      for (const Cell& cell : blocks[b])
        result->setState(cell[0], cell[1], cell[2], b < c.pieces ? voxel_c::FILLED : voxel_c::VARIABLE);
    t.problem->setResultId(r);
    if (!withoutRotations(result)) continue;
    // Pieces keep their cells' coordinates, so each keeps its own grid parity.
    for (unsigned b = 0; b < c.pieces; b++) {
      const unsigned p = t.puzzle->addShape(c.x, c.y, c.z);
      for (const Cell& cell : blocks[b]) t.puzzle->getShape(p)->setState(cell[0], cell[1], cell[2], voxel_c::FILLED);
      t.problem->setShapeMinimum(p, 1);
    }
    // As a solve does, so that every hotspot lies on the grid's lattice.
    for (unsigned s = 0; s < t.puzzle->getNumberOfShapes(); s++) t.puzzle->getShape(s)->initHotspot();
    return t;
  }
}

class GridCounts : public ::testing::TestWithParam<GridCase> {};

// Mirrored assemblies count apart, so every assembly must be reported.
TEST_P(GridCounts, ResultWithoutRotationsGivesEveryAssembly) {
  TestPuzzle t = rotationFreePuzzle(GetParam());
  const GridOracle oracle(*t.problem);
  ASSERT_GT(oracle.assemblies(), 0u);
  for (bool keepRotations : {false, true}) {
    SCOPED_TRACE(keepRotations);
    const std::vector<Placements> found =
        solveSerial(*t.problem, {.dropMirror = true, .keepRotations = keepRotations});
    EXPECT_EQ(asSet(found).size(), found.size());
    EXPECT_EQ(found.size(), oracle.assemblies());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Grids, GridCounts,
    ::testing::Values(GridCase{"cubes", gridType_c::GRID_CUBES, 3, 3, 2, 5, false, 1},
                      GridCase{"prisms", gridType_c::GRID_PRISMS, 4, 4, 1, 5, false, 8},
                      GridCase{"prisms_layers", gridType_c::GRID_PRISMS, 4, 2, 2, 4, true, 3},
                      GridCase{"spheres", gridType_c::GRID_SPHERES, 4, 4, 4, 8, false, 24},
                      GridCase{"spheres_with_holes", gridType_c::GRID_SPHERES, 3, 3, 3, 3, true, 5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
