// Solids: construction checks, volumes, booleans, hulls, simplification,
// Minkowski sums composed from them, and polygon triangulation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "solid.h"

namespace {

using Points = std::vector<vec3d_s>;

Points boxCorners(vec3d_s lo, vec3d_s hi) {
  Points p;
  for (double x : {lo.x, hi.x})
    for (double y : {lo.y, hi.y})
      for (double z : {lo.z, hi.z}) p.push_back({x, y, z});
  return p;
}

solid_c box(vec3d_s lo, vec3d_s hi) { return solid_c::hull(boxCorners(lo, hi)); }
solid_c unitCube() { return box({0, 0, 0}, {1, 1, 1}); }

size_t triangleCount(const solid_c& s) { return s.mesh().triVerts.size() / 3; }

// The regular hexagon of in-radius r about the z axis, with its edges
// facing the directions 30° + k·60°, at height z.
Points hexagon(double r, double z) {
  Points p;
  for (int k = 0; k < 6; k++) {
    const double a = k * M_PI / 3, radius = r * 2 / std::sqrt(3.0);
    p.push_back({radius * std::cos(a), radius * std::sin(a), z});
  }
  return p;
}

Points concat(Points a, const Points& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Sweeps the kernel, turned by a tiny rotation so that no hull faces lie
// exactly on another, over every triangle of the surface, and adds the
// sweep to the solid or takes it away. A refused boolean is tried again
// with the kernel turned a little further.
solid_c minkowski(const solid_c& solid, const Points& kernel, bool dilate) {
  for (int i = 0; i < 6; i++) {
    const double angle = (i + 1) * 1e-8;
    vec3d_s axis{0.3 + 0.17 * i, 0.5 - 0.11 * i, 0.8 + 0.07 * i};
    axis = (1 / length(axis)) * axis;
    Points turned;
    for (const vec3d_s& p : kernel)
      turned.push_back(std::cos(angle) * p + std::sin(angle) * cross(axis, p) +
                       (dot(axis, p) * (1 - std::cos(angle))) * axis);
    const solidMesh_s mesh = solid.mesh();
    auto corner = [&](uint64_t v) {
      return vec3d_s{mesh.vertProperties[3 * v], mesh.vertProperties[3 * v + 1], mesh.vertProperties[3 * v + 2]};
    };
    std::vector<solid_c> hulls;
    for (size_t t = 0; t < mesh.triVerts.size(); t += 3) {
      Points swept;
      for (int k = 0; k < 3; k++)
        for (const vec3d_s& q : turned) swept.push_back(corner(mesh.triVerts[t + k]) + q);
      hulls.push_back(solid_c::hull(swept));
    }
    const solid_c sweep = solid_c::batchUnion(hulls);
    const solid_c result = (dilate ? solid + sweep : solid - sweep).simplify(1e-5);
    if (result.status() == solid_c::NO_ERROR) return result;
  }
  ADD_FAILURE() << "every turn of the kernel was refused";
  return solid_c();
}

TEST(Solid, MeshRoundTripKeepsTheCube) {
  const solidMesh_s mesh = unitCube().mesh();
  EXPECT_EQ(mesh.vertProperties.size(), 8u * 3);
  EXPECT_EQ(mesh.triVerts.size(), 12u * 3);
  const solid_c again(mesh);
  EXPECT_EQ(again.status(), solid_c::NO_ERROR);
  EXPECT_FALSE(again.isEmpty());
  EXPECT_NEAR(again.volume(), 1.0, 1e-12);
}

TEST(Solid, InsideOutMeshHasNegativeVolume) {
  solidMesh_s mesh = unitCube().mesh();
  for (size_t t = 0; t < mesh.triVerts.size(); t += 3) std::swap(mesh.triVerts[t + 1], mesh.triVerts[t + 2]);
  const solid_c inverted(mesh);
  EXPECT_EQ(inverted.status(), solid_c::NO_ERROR);
  EXPECT_NEAR(inverted.volume(), -1.0, 1e-12);
}

TEST(Solid, EmptyMeshGivesEmptySolid) {
  const solid_c s{solidMesh_s{}};
  EXPECT_EQ(s.status(), solid_c::NO_ERROR);
  EXPECT_TRUE(s.isEmpty());
  EXPECT_EQ(s.volume(), 0.0);
  EXPECT_TRUE(s.mesh().triVerts.empty());
}

TEST(Solid, BrokenMeshesAreRefusedWithTheirReason) {
  const solidMesh_s cube = unitCube().mesh();
  struct Case {
    const char* what;
    solidMesh_s mesh;
    solid_c::status_e status;
  };
  std::vector<Case> cases;
  {
    solidMesh_s open = cube;
    open.triVerts.resize(open.triVerts.size() - 3);
    cases.push_back({"one triangle missing", open, solid_c::NOT_CLOSED});
  }
  {
    // A second cube through the first, in the same mesh.
    solidMesh_s both = cube;
    const solidMesh_s other = box({0.5, 0.5, 0.5}, {1.5, 1.5, 1.5}).mesh();
    const uint64_t base = both.vertProperties.size() / 3;
    both.vertProperties.insert(both.vertProperties.end(), other.vertProperties.begin(), other.vertProperties.end());
    for (uint64_t v : other.triVerts) both.triVerts.push_back(base + v);
    cases.push_back({"two cubes through each other", both, solid_c::SELF_INTERSECTING});
  }
  {
    solidMesh_s flipped = cube;
    std::swap(flipped.triVerts[1], flipped.triVerts[2]);
    cases.push_back({"one triangle inside out", flipped, solid_c::NOT_MANIFOLD});
  }
  {
    solidMesh_s twice = cube;
    twice.triVerts.insert(twice.triVerts.end(), cube.triVerts.begin(), cube.triVerts.begin() + 3);
    cases.push_back({"a triangle given twice", twice, solid_c::NOT_MANIFOLD});
  }
  {
    solidMesh_s beyond = cube;
    beyond.triVerts[4] = 8;
    cases.push_back({"index past the last vertex", beyond, solid_c::VERTEX_OUT_OF_BOUNDS});
  }
  {
    solidMesh_s nan = cube;
    nan.vertProperties[0] = std::nan("");
    cases.push_back({"a coordinate not a number", nan, solid_c::NON_FINITE_VERTEX});
  }
  for (const Case& c : cases) {
    const solid_c s(c.mesh);
    EXPECT_EQ(s.status(), c.status) << c.what;
    EXPECT_TRUE(s.isEmpty()) << c.what;
  }
}

TEST(Solid, HullOfPointsThatSpanNoVolumeIsEmpty) {
  EXPECT_TRUE(solid_c::hull({}).isEmpty());
  EXPECT_TRUE(solid_c::hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).isEmpty());
  EXPECT_TRUE(solid_c::hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 0.5, 0}}).isEmpty());
  EXPECT_TRUE(solid_c::hull({{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}).isEmpty());
  EXPECT_EQ(solid_c::hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {std::nan(""), 0, 0}}).status(),
            solid_c::NON_FINITE_VERTEX);
}

TEST(Solid, HullDropsInnerPoints) {
  const solid_c h = solid_c::hull(concat(boxCorners({0, 0, 0}, {1, 1, 1}), {{0.5, 0.5, 0.5}, {0.2, 0.9, 0.1}}));
  EXPECT_NEAR(h.volume(), 1.0, 1e-12);
  EXPECT_EQ(h.mesh().vertProperties.size(), 8u * 3);
}

TEST(Solid, BooleansOfCubes) {
  const solid_c a = unitCube();
  struct Case {
    const char* what;
    solid_c b;
    double unionVolume, differenceVolume;
  };
  const Case cases[] = {
      {"apart", box({2, 0, 0}, {3, 1, 1}), 2, 1},
      {"sharing a face", box({1, 0, 0}, {2, 1, 1}), 2, 1},
      {"overlapping by a half", box({0.5, 0, 0}, {1.5, 1, 1}), 1.5, 0.5},
      {"one inside the other", box({0.25, 0.25, 0.25}, {0.75, 0.75, 0.75}), 1, 1 - 0.125},
      {"the same", unitCube(), 1, 0},
  };
  for (const Case& c : cases) {
    const solid_c u = a + c.b, d = a - c.b;
    EXPECT_EQ(u.status(), solid_c::NO_ERROR) << c.what;
    EXPECT_EQ(d.status(), solid_c::NO_ERROR) << c.what;
    EXPECT_NEAR(u.volume(), c.unionVolume, 1e-12) << c.what;
    EXPECT_NEAR(d.volume(), c.differenceVolume, 1e-12) << c.what;
    EXPECT_EQ(d.isEmpty(), c.differenceVolume == 0) << c.what;
    // What comes back out must be a valid solid again.
    EXPECT_EQ(solid_c(u.mesh()).status(), solid_c::NO_ERROR) << c.what;
  }
}

TEST(Solid, BooleansWithTheEmptySolid) {
  const solid_c a = unitCube(), none;
  EXPECT_NEAR((a + none).volume(), 1, 1e-12);
  EXPECT_NEAR((none + a).volume(), 1, 1e-12);
  EXPECT_NEAR((a - none).volume(), 1, 1e-12);
  EXPECT_TRUE((none - a).isEmpty());
  EXPECT_TRUE(solid_c::batchUnion({}).isEmpty());
}

TEST(Solid, UnionTouchingAlongAnEdgeIsRefusedAndTheRefusalCarriesOn) {
  const solid_c a = unitCube(), b = box({1, 1, 0}, {2, 2, 1});
  const solid_c u = a + b;
  EXPECT_EQ(u.status(), solid_c::BOOLEAN_REFUSED);
  EXPECT_TRUE(u.isEmpty());
  EXPECT_EQ((u + a).status(), solid_c::BOOLEAN_REFUSED);
  EXPECT_EQ((a - u).status(), solid_c::BOOLEAN_REFUSED);
  EXPECT_EQ(solid_c::batchUnion({box({5, 5, 5}, {6, 6, 6}), a, b}).status(), solid_c::BOOLEAN_REFUSED);
}

TEST(Solid, BatchUnionJoinsAPairTouchingAlongAnEdgeThroughAThird) {
  const solid_c a = unitCube(), b = box({1, 1, 0}, {2, 2, 1}), bridge = box({1, 0, 0}, {2, 1, 1});
  for (const auto& order : {std::vector<solid_c>{a, b, bridge}, {b, a, bridge}, {a, bridge, b}}) {
    const solid_c u = solid_c::batchUnion(order);
    EXPECT_EQ(u.status(), solid_c::NO_ERROR);
    EXPECT_NEAR(u.volume(), 3, 1e-12);
  }
}

TEST(Solid, BatchUnionOfARow) {
  std::vector<solid_c> cubes;
  for (int i = 0; i < 7; i++) cubes.push_back(box({i * 0.5, 0, 0}, {i * 0.5 + 1, 1, 1}));
  const solid_c u = solid_c::batchUnion(cubes);
  EXPECT_EQ(u.status(), solid_c::NO_ERROR);
  EXPECT_NEAR(u.volume(), 4.0, 1e-12);
  // The booleans cut the long faces into many triangles; the box needs twelve.
  ASSERT_GT(triangleCount(u), 12u);
  const solid_c simple = u.simplify(1e-9);
  EXPECT_EQ(triangleCount(simple), 12u);
  EXPECT_NEAR(simple.volume(), 4.0, 1e-12);
}

TEST(Solid, SimplifyCollapsesEdgesShorterThanTheTolerance) {
  // A corner cut off 1e-7 deep leaves a tiny triangle with short edges.
  Points corners = boxCorners({0, 0, 0}, {1, 1, 1});
  corners.pop_back();
  const double e = 1 - 1e-7;
  const solid_c s = solid_c::hull(concat(corners, {{1, 1, e}, {1, e, 1}, {e, 1, 1}}));
  ASSERT_GT(triangleCount(s), 12u);
  const solid_c simple = s.simplify(1e-5);
  EXPECT_EQ(simple.status(), solid_c::NO_ERROR);
  EXPECT_EQ(triangleCount(simple), 12u);
  EXPECT_NEAR(simple.volume(), 1.0, 1e-6);
  // Edges longer than the tolerance stay.
  EXPECT_EQ(triangleCount(s.simplify(1e-8)), triangleCount(s));
}

TEST(Solid, MinkowskiSumsOfTheUnitCube) {
  const double r = 0.1;
  const Points octahedron{{-r, 0, 0}, {r, 0, 0}, {0, -r, 0}, {0, r, 0}, {0, 0, -r}, {0, 0, r}};
  EXPECT_NEAR(minkowski(unitCube(), boxCorners({-r, -r, -r}, {r, r, r}), true).volume(), 1.728, 1e-7);
  EXPECT_NEAR(minkowski(unitCube(), octahedron, true).volume(), 1 + 6 * r + 6 * r * r + 4.0 / 3 * r * r * r, 1e-7);
  const solid_c gone = minkowski(unitCube(), boxCorners({-0.6, -0.6, -0.6}, {0.6, 0.6, 0.6}), false);
  EXPECT_EQ(gone.status(), solid_c::NO_ERROR);
  EXPECT_TRUE(gone.isEmpty());
}

TEST(Solid, LTrominoErodedAndDilatedBack) {
  const solid_c l = solid_c::batchUnion({unitCube(), box({1, 0, 0}, {2, 1, 1}), box({0, 1, 0}, {1, 2, 1})});
  ASSERT_NEAR(l.volume(), 3, 1e-12);
  const Points kernel = boxCorners({-0.02, -0.02, -0.02}, {0.02, 0.02, 0.02});
  const solid_c eroded = minkowski(l, kernel, false);
  EXPECT_NEAR(eroded.volume(), 2.727936, 1e-7);
  const solid_c back = minkowski(eroded, kernel, true);
  EXPECT_NEAR(back.volume(), 3, 1e-7);
  // Every triangle of the result keeps an area the mesh code can use.
  const solidMesh_s mesh = back.mesh();
  for (size_t t = 0; t < mesh.triVerts.size(); t += 3) {
    auto p = [&](int k) {
      const uint64_t v = mesh.triVerts[t + k];
      return vec3d_s{mesh.vertProperties[3 * v], mesh.vertProperties[3 * v + 1], mesh.vertProperties[3 * v + 2]};
    };
    EXPECT_GT(length(cross(p(1) - p(0), p(2) - p(0))), 1e-14) << "triangle " << t / 3;
  }
}

TEST(Solid, HexagonOfSixPrismsErodedByAHexagonalKernel) {
  // The six prism cells about one lattice point, each of side 1 and height 1.
  const Points rim = hexagon(std::sqrt(3.0) / 2, 0);
  std::vector<solid_c> cells;
  for (int k = 0; k < 6; k++) {
    const vec3d_s a = rim[k], b = rim[(k + 1) % 6], up{0, 0, 1};
    cells.push_back(solid_c::hull({{0, 0, 0}, a, b, up, a + up, b + up}));
  }
  const solid_c hex = solid_c::batchUnion(cells);
  ASSERT_NEAR(hex.volume(), 3 * std::sqrt(3.0) / 2, 1e-12);
  const double r = 0.02;
  const solid_c eroded = minkowski(hex, concat(hexagon(r, -r), hexagon(r, r)), false);
  const double apothem = std::sqrt(3.0) / 2 - r;
  EXPECT_NEAR(eroded.volume(), 2 * std::sqrt(3.0) * apothem * apothem * (1 - 2 * r), 1e-7);
}

double signedArea(const std::vector<vec2d_s>& p, const std::array<uint64_t, 3>& t) {
  return 0.5 * ((p[t[1]].x - p[t[0]].x) * (p[t[2]].y - p[t[0]].y) - (p[t[1]].y - p[t[0]].y) * (p[t[2]].x - p[t[0]].x));
}

TEST(Triangulate, SquareWithASquareHole) {
  const std::vector<vec2d_s> outer{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, hole{{1, 1}, {1, 3}, {3, 3}, {3, 1}};
  std::vector<vec2d_s> all = outer;
  all.insert(all.end(), hole.begin(), hole.end());
  std::vector<std::array<uint64_t, 3>> triangles;
  ASSERT_TRUE(triangulate({outer, hole}, triangles));
  EXPECT_EQ(triangles.size(), 8u);
  double area = 0;
  for (const auto& t : triangles) {
    for (uint64_t v : t) EXPECT_LT(v, all.size());
    EXPECT_GT(signedArea(all, t), 0) << "clockwise triangle";
    const vec2d_s c{(all[t[0]].x + all[t[1]].x + all[t[2]].x) / 3, (all[t[0]].y + all[t[1]].y + all[t[2]].y) / 3};
    EXPECT_FALSE(c.x > 1 && c.x < 3 && c.y > 1 && c.y < 3) << "triangle inside the hole";
    area += signedArea(all, t);
  }
  EXPECT_NEAR(area, 12, 1e-12);
}

TEST(Triangulate, IslandInsideAHoleIsFilledAgain) {
  const std::vector<std::vector<vec2d_s>> loops{
      {{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{1, 1}, {1, 5}, {5, 5}, {5, 1}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}};
  std::vector<vec2d_s> all;
  for (const auto& l : loops) all.insert(all.end(), l.begin(), l.end());
  std::vector<std::array<uint64_t, 3>> triangles;
  ASSERT_TRUE(triangulate(loops, triangles));
  double area = 0;
  for (const auto& t : triangles) area += signedArea(all, t);
  EXPECT_NEAR(area, 36 - 16 + 4, 1e-12);
}

TEST(Triangulate, CrossingLoopsAreRefused) {
  std::vector<std::array<uint64_t, 3>> triangles{{0, 1, 2}};
  EXPECT_FALSE(triangulate({{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}}, triangles));
  EXPECT_TRUE(triangles.empty());
  // A loop that crosses itself, a bow tie.
  EXPECT_FALSE(triangulate({{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, triangles));
  EXPECT_FALSE(triangulate({{{0, 0}, {1, 0}, {INFINITY, 1}}}, triangles));
}

}  // namespace
