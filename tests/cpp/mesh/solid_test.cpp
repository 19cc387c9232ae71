// Solids: construction checks, volumes, booleans, hulls, simplification
// and polygon triangulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "solid.h"
#include "solid_test_support.h"

namespace {

using namespace solidtest;

TEST(Solid, MeshRoundTripKeepsTheCube) {
  const solidMesh_s mesh = unitCube().mesh();
  // The mesh shares its vertices among triangles: 8 corners of 3 numbers each, not 36 separate
  // corners. The round trip relies on that, since a mesh is only accepted as closed when
  // neighbouring triangles meet.
  EXPECT_EQ(mesh.vertProperties.size(), 8u * 3);
  EXPECT_EQ(mesh.triVerts.size(), 12u * 3);
  const solid_c again(mesh);
  EXPECT_EQ(again.status(), solid_c::NO_ERROR);
  EXPECT_FALSE(again.isEmpty());
  EXPECT_NEAR(again.volume(), 1.0, 1e-12);
}

TEST(Solid, InsideOutMeshHasNegativeVolume) {
  solidMesh_s mesh = unitCube().mesh();
  // Swapping two corners reverses a triangle. Doing it to all twelve keeps the edges of neighbours
  // running in opposite directions, so the surface is still consistent and is accepted; only the
  // sign of the volume turns. A caller who needs an outward-facing solid has to look at the sign,
  // not at the status.
  for (size_t t = 0; t < mesh.triVerts.size(); t += 3) std::swap(mesh.triVerts[t + 1], mesh.triVerts[t + 2]);
  const solid_c inverted(mesh);
  EXPECT_EQ(inverted.status(), solid_c::NO_ERROR);
  EXPECT_NEAR(inverted.volume(), -1.0, 1e-12);
}

TEST(Solid, EmptyMeshGivesEmptySolid) {
  const solid_c s{solidMesh_s{}};
  EXPECT_EQ(s.status(), solid_c::NO_ERROR);
  EXPECT_TRUE(s.isEmpty());
  // Compared exactly: no triangles must mean a volume of plain 0, with no rounding to allow for.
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
    // Three indices are one triangle. Its three edges are left with a single triangle each, while
    // all eight vertices stay in the list.
    open.triVerts.resize(open.triVerts.size() - 3);
    cases.push_back({"one triangle missing", open, solid_c::NOT_CLOSED});
  }
  // The cube and a second cube in one mesh, whose vertex at (1, 1, 1) is
  // the first cube's when `shared`.
  auto withSecondCube = [&](vec3d_s lo, bool shared) {
    // The search has no end check, so it may only be given a mesh that does have a vertex at
    // exactly (1, 1, 1).
    auto at111 = [](const solidMesh_s& m) {
      uint64_t v = 0;
      while (corner(m, v).x != 1 || corner(m, v).y != 1 || corner(m, v).z != 1) v++;
      return v;
    };
    solidMesh_s both = cube;
    const solidMesh_s other = box(lo, lo + vec3d_s{1, 1, 1}).mesh();
    // `base` must be read before the second cube's vertices are appended; here it is 24 / 3 = 8.
    // Unless `shared`, `theirs` is the largest index, which no triangle uses, so the second cube
    // is not searched. That matters for the cube from 0.5 to 1.5, which has no vertex at (1, 1,
    // 1).
    const uint64_t base = both.vertProperties.size() / 3, mine = at111(cube), theirs = shared ? at111(other) : ~uint64_t(0);
    both.vertProperties.insert(both.vertProperties.end(), other.vertProperties.begin(), other.vertProperties.end());
    // Indices of the second cube move up by `base`, except that the shared corner is redirected to
    // the first cube's vertex. The second cube's own copy of that corner then stays in the list
    // without a triangle.
    for (uint64_t v : other.triVerts) both.triVerts.push_back(v == theirs ? mine : base + v);
    return both;
  };
  cases.push_back({"two cubes through each other", withSecondCube({0.5, 0.5, 0.5}, false), solid_c::SELF_INTERSECTING});
  // This case and the next have the same geometry and differ only in their indices: two vertices
  // at one position count as an intersection, one vertex used by both cubes as a non-manifold
  // vertex.
  cases.push_back({"two cubes touching at a point", withSecondCube({1, 1, 1}, false), solid_c::SELF_INTERSECTING});
  cases.push_back({"two cubes sharing a corner vertex", withSecondCube({1, 1, 1}, true), solid_c::NOT_MANIFOLD});
  {
    solidMesh_s flipped = cube;
    // Only the first triangle is turned, so each of its three edges now runs in the same direction
    // as in the neighbouring triangle.
    std::swap(flipped.triVerts[1], flipped.triVerts[2]);
    cases.push_back({"one triangle inside out", flipped, solid_c::NOT_MANIFOLD});
  }
  {
    solidMesh_s twice = cube;
    // The copy gives three edges a third triangle.
    twice.triVerts.insert(twice.triVerts.end(), cube.triVerts.begin(), cube.triVerts.begin() + 3);
    cases.push_back({"a triangle given twice", twice, solid_c::NOT_MANIFOLD});
  }
  {
    solidMesh_s beyond = cube;
    // The cube's vertices are 0 to 7, so 8 is the smallest index that is out of range.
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
    // A refused mesh also reads as empty, so isEmpty() alone can't tell a failure from a solid
    // with nothing in it; the status has to be asked first.
    EXPECT_TRUE(s.isEmpty()) << c.what;
  }
}

TEST(Solid, HullOfPointsThatSpanNoVolumeIsEmpty) {
  EXPECT_TRUE(solid_c::hull({}).isEmpty());
  EXPECT_TRUE(solid_c::hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).isEmpty());
  // Five points would be enough for a solid by number, but all lie in the plane z = 0. The next
  // case has five points on one line, one of them given twice.
  EXPECT_TRUE(solid_c::hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 0.5, 0}}).isEmpty());
  EXPECT_TRUE(solid_c::hull({{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}).isEmpty());
  EXPECT_EQ(solid_c::hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {std::nan(""), 0, 0}}).status(),
            solid_c::NON_FINITE_VERTEX);
}

TEST(Solid, HullDropsInnerPoints) {
  // Ten points go in, two of them strictly inside the cube, and only the eight corners may come
  // out as vertices.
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
  // The volumes are for a + b and a - b, with a the unit cube. For the inner box of edge 0.5 the
  // union stays 1, and the difference is a cube with a closed cavity, 1 - 0.125 = 0.875.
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
    // The exact comparison is with the table's literal 0, not with a computed volume, so only the
    // case of equal cubes expects an empty difference.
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
  // The boxes share only the edge x = 1, y = 1, where four faces would meet, two from each box. No
  // closed manifold surface has such an edge.
  const solid_c a = unitCube(), b = box({1, 1, 0}, {2, 2, 1});
  const solid_c u = a + b;
  EXPECT_EQ(u.status(), solid_c::BOOLEAN_REFUSED);
  EXPECT_TRUE(u.isEmpty());
  // If the refused union passed for an empty solid, this sum would be a valid cube of volume 1.
  // The status has to survive on either side of an operator, or a failure midway through a chain
  // would be lost.
  EXPECT_EQ((u + a).status(), solid_c::BOOLEAN_REFUSED);
  EXPECT_EQ((a - u).status(), solid_c::BOOLEAN_REFUSED);
  // The far box comes first and joins nothing, so the pair touching along an edge remains in the
  // final result.
  EXPECT_EQ(solid_c::batchUnion({box({5, 5, 5}, {6, 6, 6}), a, b}).status(), solid_c::BOOLEAN_REFUSED);
}

TEST(Solid, UnionTouchingAtAPointIsRefused) {
  const solid_c u = unitCube() + box({1, 1, 1}, {2, 2, 2});
  EXPECT_EQ(u.status(), solid_c::BOOLEAN_REFUSED);
  // The same pair within a larger whole that joins them by faces.
  const solid_c whole = solid_c::batchUnion(
      {unitCube(), box({1, 1, 1}, {2, 2, 2}), box({1, 0, 0}, {2, 1, 1}), box({1, 1, 0}, {2, 2, 1})});
  // The boxes form a chain through full faces: the first meets the third at x = 1, the third meets
  // the fourth at y = 1, and the fourth meets the second at z = 1. The contact at (1, 1, 1) is
  // then no longer a lone point.
  EXPECT_EQ(whole.status(), solid_c::NO_ERROR);
  EXPECT_NEAR(whole.volume(), 4, 1e-12);
}

TEST(Solid, BatchUnionJoinsAPairTouchingAlongAnEdgeThroughAThird) {
  const solid_c a = unitCube(), b = box({1, 1, 0}, {2, 2, 1}), bridge = box({1, 0, 0}, {2, 1, 1});
  // Two orders put the touching pair first, where uniting strictly from left to right would be
  // refused before the bridge arrives. The third has the bridge in between.
  for (const auto& order : {std::vector<solid_c>{a, b, bridge}, {b, a, bridge}, {a, bridge, b}}) {
    const solid_c u = solid_c::batchUnion(order);
    EXPECT_EQ(u.status(), solid_c::NO_ERROR);
    EXPECT_NEAR(u.volume(), 3, 1e-12);
  }
  // Both first pairs of the square of four cubes touch only along an edge.
  const solid_c square = solid_c::batchUnion({a, b, bridge, box({0, 1, 0}, {1, 2, 1})});
  EXPECT_EQ(square.status(), solid_c::NO_ERROR);
  EXPECT_NEAR(square.volume(), 4, 1e-12);
}

// The corefinement's inner order follows where its data lies on the heap
// and the operands' order; a result must depend on its surface alone.
TEST(Solid, BooleanResultsDependOnTheirSurfaceOnly) {
  const solid_c a = box({0, 0, 0}, {2, 1, 1}), b = box({1, 0.5, 0}, {3, 2, 1});
  const solid_c tilted = solid_c::hull({{0.5, -0.5, 0.2}, {1.5, -0.5, 0.3}, {0.5, 2.5, 0.25}, {1.5, 2.5, 0.35},
                                        {0.5, -0.5, 0.7}, {1.5, -0.5, 0.8}, {0.5, 2.5, 0.75}, {1.5, 2.5, 0.85}});
  const solidMesh_s first = ((a + b) - tilted).mesh();
  // Without this, two empty meshes would compare as equal and the test would prove nothing.
  ASSERT_GT(first.triVerts.size(), 0u);
  // Holding the blocks keeps their memory occupied, so that later allocations of the booleans land
  // elsewhere than in the first run.
  std::vector<std::unique_ptr<char[]>> kept;
  for (size_t size : {24u, 4000u}) {
    // The sizes vary in steps of 8 bytes, from 24 to 72 in the first round and from 4000 to 4048
    // in the second.
    for (int i = 0; i < 300; i++) kept.emplace_back(new char[size + i % 7 * 8]);
    // The operands of the union are swapped as well. The comparison has no tolerance and covers
    // the order of vertices and triangles, not just the shape.
    const solidMesh_s again = ((b + a) - tilted).mesh();
    EXPECT_EQ(again.vertProperties, first.vertProperties) << "after blocks of " << size << " bytes";
    EXPECT_EQ(again.triVerts, first.triVerts) << "after blocks of " << size << " bytes";
  }
}

// Two sweeps of a turned kernel, as a Minkowski step unites them: where a
// crease of one passes a corner of the other, the exact result has
// distinct vertices a rounding error apart, which no edge joins. Rounded,
// they would stay apart, and faces on either side of the crease would run
// through different ones.
TEST(Solid, RoundedBooleanResultsKeepNoVerticesARoundingErrorApart) {
  const solid_c a(meshFile("turned_sweep_a.mesh")), b(meshFile("turned_sweep_b.mesh"));
  ASSERT_EQ(a.status(), solid_c::NO_ERROR);
  ASSERT_EQ(b.status(), solid_c::NO_ERROR);
  for (const bool unite : {true, false}) {
    SCOPED_TRACE(unite ? "union" : "difference");
    const solid_c result = unite ? a + b : a - b;
    ASSERT_EQ(result.status(), solid_c::NO_ERROR);
    // No volume is known in advance, so other booleans supply it. A union is b plus what a has
    // outside b; a difference is a without the common part, and a - (a - b) is that common part.
    EXPECT_NEAR(result.volume(), unite ? b.volume() + (a - b).volume() : a.volume() - (a - (a - b)).volume(), 1e-9);
    const solidMesh_s mesh = result.mesh();
    const size_t n = mesh.vertProperties.size() / 3;
    std::vector<bool> used(n, false);
    for (uint64_t v : mesh.triVerts) used[v] = true;
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << "vertices without a triangle";
    // Every pair is compared, not just the ends of edges, because the vertices in question have no
    // edge between them.
    for (size_t i = 0; i < n; i++)
      for (size_t j = i + 1; j < n; j++)
        EXPECT_GT(length(corner(mesh, i) - corner(mesh, j)), 1e-9) << "vertices " << i << " and " << j;
  }
}

// The underside rises by 0.1 along x and 0.05 along y, and the top lies 0.5 above it. The slab
// crosses x = 1 and sticks out beyond y = 0 and y = 1, so it cuts right through a unit-high box
// while staying clear of z = 0 and z = 1.
solid_c tiltedSlab() {
  return solid_c::hull({{0.5, -0.5, 0.2}, {1.5, -0.5, 0.3}, {0.5, 2.5, 0.25}, {1.5, 2.5, 0.35}, {0.5, -0.5, 0.7},
                        {1.5, -0.5, 0.8}, {0.5, 2.5, 0.75}, {1.5, 2.5, 0.85}});
}

// Boxes sharing a face, each cut apart by a slab across that face, as the
// Minkowski step erodes cells that touch along an edge.
TEST(Solid, UnroundedBooleansRoundLaterAsTheyWouldAtOnce) {
  const solid_c left = box({0, 0, 0}, {1, 1, 1}), right = box({1, 0, 0}, {2, 1, 1}), slab = tiltedSlab();
  const solid_c cut = left.unrounded() - slab;
  // Exact equality is meant: rounding afterwards must give the same vertices in the same order as
  // the plain difference.
  EXPECT_EQ(cut.rounded().mesh().vertProperties, (left - slab).mesh().vertProperties);
  EXPECT_EQ(cut.rounded().mesh().triVerts, (left - slab).mesh().triVerts);
  // Both halves have the slab's outline in their common face x = 1. They are united before
  // rounding, and the result must match the undivided box with the same slab taken out.
  const solid_c whole = (cut + (right.unrounded() - slab)).rounded();
  ASSERT_EQ(whole.status(), solid_c::NO_ERROR);
  EXPECT_NEAR(whole.volume(), (box({0, 0, 0}, {2, 1, 1}) - slab).volume(), 1e-12);
  EXPECT_EQ(solid_c(whole.mesh()).status(), solid_c::NO_ERROR);
  // The boxes touch only along an edge, and the refusal must still show after rounded().
  const solid_c refused = left.unrounded() + box({1, 1, 0}, {2, 2, 1});
  EXPECT_EQ(refused.rounded().status(), solid_c::BOOLEAN_REFUSED);
}

TEST(Solid, BatchUnionOfARow) {
  std::vector<solid_c> cubes;
  // The boxes start at 0, 0.5 and so on up to 3, so the row runs from 0 to 4 with a cross-section
  // of 1, a volume of 4.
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
  // The last corner is (1, 1, 1). Three points on the edges that met there replace it, each 1e-7
  // away from it.
  corners.pop_back();
  const double e = 1 - 1e-7;
  const solid_c s = solid_c::hull(concat(corners, {{1, 1, e}, {1, e, 1}, {e, 1, 1}}));
  // The cut cube has 10 vertices, and a closed triangulated hull has 2 * 10 - 4 = 16 triangles.
  // The short edges are about 1.4e-7 long, between the two tolerances used below.
  ASSERT_GT(triangleCount(s), 12u);
  const solid_c simple = s.simplify(1e-5);
  EXPECT_EQ(simple.status(), solid_c::NO_ERROR);
  EXPECT_EQ(triangleCount(simple), 12u);
  EXPECT_NEAR(simple.volume(), 1.0, 1e-6);
  // Edges longer than the tolerance stay.
  EXPECT_EQ(triangleCount(s.simplify(1e-8)), triangleCount(s));
}

// Half the cross product of two sides: positive for a counterclockwise triangle, negative for a
// clockwise one. The indices in `t` refer to all loops strung together in one list.
double signedArea(const std::vector<vec2d_s>& p, const std::array<uint64_t, 3>& t) {
  return 0.5 * ((p[t[1]].x - p[t[0]].x) * (p[t[2]].y - p[t[0]].y) - (p[t[1]].y - p[t[0]].y) * (p[t[2]].x - p[t[0]].x));
}

TEST(Triangulate, SquareWithASquareHole) {
  const std::vector<vec2d_s> outer{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, hole{{1, 1}, {1, 3}, {3, 3}, {3, 1}};
  // Triangle indices count through the loops in the order given, so the hole's first corner is 4.
  // `all` must be joined in that same order.
  std::vector<vec2d_s> all = outer;
  all.insert(all.end(), hole.begin(), hole.end());
  std::vector<std::array<uint64_t, 3>> triangles;
  ASSERT_TRUE(triangulate({outer, hole}, triangles));
  // Eight corners and one hole take 8 + 2 * 1 - 2 = 8 triangles when no points are added.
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
  // The loops alternate between counterclockwise and clockwise: the outer square of 36 loses the
  // hole of 16 and regains the island of 4, which leaves 24.
  EXPECT_NEAR(area, 36 - 16 + 4, 1e-12);
}

TEST(Triangulate, CrossingLoopsAreRefused) {
  // The list starts with an entry so that the check below shows a refusal clears it, rather than
  // leaving old triangles for the caller.
  std::vector<std::array<uint64_t, 3>> triangles{{0, 1, 2}};
  // Both squares run counterclockwise and overlap between (1, 1) and (2, 2), so their outlines
  // cross.
  EXPECT_FALSE(triangulate({{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}}, triangles));
  EXPECT_TRUE(triangles.empty());
  // A loop that crosses itself, a bow tie.
  EXPECT_FALSE(triangulate({{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, triangles));
  // A coordinate that is not finite is reported through the return value too.
  EXPECT_FALSE(triangulate({{{0, 0}, {1, 0}, {INFINITY, 1}}}, triangles));
}

}  // namespace
