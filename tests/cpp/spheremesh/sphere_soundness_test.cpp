// The sphere-grid exporter's meshes are sound solids in the floats they are
// returned in: closed, free of self-intersections and of triangles without
// area, and bounding their volume; over the ordinary range of the values a
// refusal is rare, and each one says which value to change.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../stlexport/export_test_support.h"
#include "gridtype.h"
#include "polyhedron.h"
#include "printable_check.h"
#include "stl_2.h"
#include "voxel_2.h"

namespace {

const gridType_c sphereGrid(gridType_c::GRID_SPHERES);

#ifdef __SANITIZE_ADDRESS__
// Under the address sanitizer a few small cases keep the build quick.
constexpr int RANDOM_SETS = 8, DEEPEST = 2;
constexpr size_t LARGEST_PIECE = 2;
#else
constexpr int RANDOM_SETS = 100, DEEPEST = 3;
constexpr size_t LARGEST_PIECE = 11;
#endif

constexpr int DIRECTION[12][3] = {
    {-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 0, -1}, {-1, 0, 1},
    {1, 0, -1},  {1, 0, 1},  {0, -1, -1}, {0, -1, 1}, {0, 1, -1}, {0, 1, 1},
};

// The exporter's values in the order of its parameter table.
struct values_s {
  double radius, connection, curvature, offset, recursions, inner, hole;
  bool square;
  std::string text() const {
    return "radius " + std::to_string(radius) + " connection " + std::to_string(connection) + " curvature " +
           std::to_string(curvature) + " offset " + std::to_string(offset) + " recursions " +
           std::to_string(recursions) + " inner " + std::to_string(inner) + " hole " + std::to_string(hole) +
           (square ? " square" : " round");
  }
};

// A connected piece of `spheres` cells: a walk over the lattice that adds
// each cell it reaches for the first time.
std::unique_ptr<voxel_c> pieceOf(std::mt19937& rng, int spheres) {
  const int side = 7;
  std::unique_ptr<voxel_c> v(sphereGrid.getVoxel(side, side, side, 0));
  std::array<int, 3> at{2, 2, 2};
  v->setState(at[0], at[1], at[2], voxel_c::FILLED);
  for (int placed = 1, tries = 0; placed < spheres && tries < 1000; tries++) {
    const int* d = DIRECTION[rng() % 12];
    const std::array<int, 3> next{at[0] + d[0], at[1] + d[1], at[2] + d[2]};
    if (next[0] < 0 || next[1] < 0 || next[2] < 0 || next[0] >= side || next[1] >= side || next[2] >= side) continue;
    at = next;
    if (v->getState(at[0], at[1], at[2]) != voxel_c::EMPTY) continue;
    v->setState(at[0], at[1], at[2], voxel_c::FILLED);
    placed++;
  }
  return v;
}

// The first cells of the list, at most LARGEST_PIECE.
std::unique_ptr<voxel_c> shapeOf(unsigned sx, unsigned sy, unsigned sz, const std::vector<std::array<int, 3>>& cells) {
  std::unique_ptr<voxel_c> v(sphereGrid.getVoxel(sx, sy, sz, 0));
  for (size_t i = 0; i < cells.size() && i < LARGEST_PIECE; i++)
    v->setState(cells[i][0], cells[i][1], cells[i][2], voxel_c::FILLED);
  return v;
}

// The exporter's mesh of the shape, or null with its refusal.
std::unique_ptr<Polyhedron> exported(const voxel_c& shape, const values_s& s, std::string& refusal) {
  stlExporter_2_c e;
  const double values[] = {s.radius, s.connection, s.curvature, s.offset, s.recursions, s.inner, s.hole,
                           s.square ? 1.0 : 0.0};
  for (unsigned i = 0; i < 8; i++) e.setParameter(i, values[i]);
  return exporttest::meshOf(e, shape, refusal);
}

void expectSoundSolid(const voxel_c& shape, const values_s& s) {
  SCOPED_TRACE(s.text());
  std::string refusal;
  std::unique_ptr<Polyhedron> m = exported(shape, s, refusal);
  ASSERT_TRUE(m) << refusal;
  ASSERT_GT(m->numFaces(), 0);
  EXPECT_EQ("", printabletest::printableProblem(*m));
}

TEST(SphereSoundness, RandomValuesGiveSoundSolidsAndFewRefusals) {
  const int sets = RANDOM_SETS;
  std::mt19937 rng(2027);
  std::uniform_real_distribution<double> unit(0, 1);
  int refused = 0;
  for (int i = 0; i < sets; i++) {
    values_s s{};
    s.recursions = double(rng() % (DEEPEST + 1));
    // The deepest level on smaller pieces keeps the checks to seconds.
    const int spheres = 1 + int(rng() % (s.recursions == 3 ? 2 : 10));
    const auto shape = pieceOf(rng, spheres);
    s.radius = std::exp(unit(rng) * std::log(100.0));
    s.connection = unit(rng);
    s.curvature = unit(rng);
    s.offset = unit(rng) * s.radius / 2;
    if (i % 2 == 1) {
      s.inner = s.offset + (0.9 * s.radius - s.offset) * unit(rng);
      if (rng() % 4 != 0) s.hole = unit(rng) * s.radius / 3;
      s.square = rng() % 2 == 1;
    }
    SCOPED_TRACE(std::to_string(spheres) + " spheres, " + s.text());
    std::string refusal;
    std::unique_ptr<Polyhedron> m = exported(*shape, s, refusal);
    if (!m) {
      refused++;
      // Each refusal names a value to change.
      EXPECT_TRUE(refusal.find("radius") != std::string::npos || refusal.find("offset") != std::string::npos ||
                  refusal.find("recursions") != std::string::npos)
          << refusal;
      continue;
    }
    ASSERT_GT(m->numFaces(), 0);
    EXPECT_EQ("", printabletest::printableProblem(*m));
  }
  EXPECT_LE(refused * 100, sets);
}

TEST(SphereSoundness, LargestHolesKeepTheWallsApart) {
  // The centre of a hole patch lay inside a round hole whose edge bows out
  // past the patch's corners, so the wall crossed the surface around it.
  const values_s largest{10, 0.75, 1, 0, 2, 5, 10 * 0.333334, false};
  expectSoundSolid(*shapeOf(5, 4, 3, {{1, 3, 0}}), largest);
  expectSoundSolid(*shapeOf(5, 5, 3, {{1, 3, 0}, {2, 2, 0}, {2, 3, 1}, {3, 3, 2}}), largest);
  for (int recursions : {1, 3}) {
    values_s deeper = largest;
    deeper.recursions = recursions;
    expectSoundSolid(*shapeOf(5, 4, 3, {{1, 3, 0}}), deeper);
  }
  const std::vector<std::array<int, 3>> chain{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {2, 1, 1}, {3, 2, 1}, {3, 3, 2},
                                              {4, 4, 2}, {4, 3, 3}, {5, 4, 3}, {5, 5, 4}, {6, 6, 4}};
  expectSoundSolid(*shapeOf(7, 7, 5, chain), {33.87, 0.5445, 0.4289, 0, 2, 7.338, 10.85, false});
}

TEST(SphereSoundness, SmallAndLargeSpheresWeldTheirSharedCornersOnly) {
  // Corners meant to be one point must weld at every radius, and distinct
  // corners of tiny spheres must stay apart.
  const std::vector<std::array<int, 3>> seven{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {2, 1, 1},
                                              {3, 2, 1}, {3, 3, 2}, {4, 4, 2}};
  const auto piece = shapeOf(5, 5, 3, seven);
  const values_s cases[] = {
      {0.2119, 0.7715, 0.9233, 0.0437, 3, 0, 0, false},
      {81.16, 0.868, 0.862, 0, 2, 0, 0, false},
      {15.36, 0.792, 0.0245, 0, 3, 7, 4, true},
      {1.05085692, 0.246920486, 0.249869664, 0.323539592, 3, 0.649760643, 0.123838187, true},
      {50.506091, 0.415848723, 0.616685069, 5.90078161, 3, 0, 0, false},
      {9.4430947, 0.346694882, 0.353647785, 1.19851231, 3, 0, 0, false},
  };
  for (const auto& c : cases) expectSoundSolid(*piece, c);
}

TEST(SphereSoundness, BandsOfANearlyLargestFilletTooThinForFloatsAreMerged) {
  // A fillet a hair below the largest leaves a neck band thinner than float
  // corners tell apart; kept apart, its faces crossed their neighbours.
  expectSoundSolid(*shapeOf(3, 2, 2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {1, 0, 1}}),
                   {81.16, 0.75, 0.999999, 0, 3, 0, 0, false});
}

}  // namespace
