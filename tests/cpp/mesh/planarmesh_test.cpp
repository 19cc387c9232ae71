// Planar faces of solids: grouping, loops, holes, convex pieces, the
// cleaning of near vertices, and the rebuild.
#include <gtest/gtest.h>

#include <string>
#include <set>
#include <tuple>

#include "planarmesh.h"
#include "solid_test_support.h"
#include "vector3.h"

namespace {

using namespace solidtest;

std::set<std::tuple<double, double, double>> facePlanes(const planarMesh_s& record) {
  std::set<std::tuple<double, double, double>> normals;
  for (const auto& f : record.faces) {
    const vec3d_s n = cross(f[1] - f[0], f[2] - f[0]);
    const double l = length(n);
    normals.emplace(std::round(n.x / l * 1e6), std::round(n.y / l * 1e6), std::round(n.z / l * 1e6));
  }
  return normals;
}

TEST(PlanarFaces, CubeOfTwelveTriangles) {
  planarMesh_s record;
  extractPlanarFaces(unitCube(), record);
  EXPECT_EQ(record.vertices.size(), 8u);
  EXPECT_EQ(record.sourceTriangles.size(), 36u);
  EXPECT_EQ(record.triangles.size(), 36u);
  ASSERT_EQ(record.faces.size(), 6u);
  for (const auto& f : record.faces) {
    EXPECT_EQ(f.size(), 4u);
    EXPECT_NEAR(polygonArea(f), 1, 1e-12);
  }
  EXPECT_EQ(facePlanes(record).size(), 6u);
  const solid_c rebuilt = rebuildManifold(record, solid_c());
  EXPECT_EQ(rebuilt.status(), solid_c::NO_ERROR);
  EXPECT_NEAR(rebuilt.volume(), 1, 1e-12);
}

TEST(PlanarFaces, SliveredFacesAreRetriangulatedFromTheirLoops) {
  // Overlapping boxes in a row: the booleans cut the long faces into many triangles.
  std::vector<solid_c> boxes;
  for (int i = 0; i < 7; i++) boxes.push_back(box({i * 0.5, 0, 0}, {i * 0.5 + 1, 1, 1}));
  const solid_c row = solid_c::batchUnion(boxes);
  ASSERT_GT(triangleCount(row), 12u);
  planarMesh_s record;
  extractPlanarFaces(row, record);
  EXPECT_EQ(record.faces.size(), 6u);
  // Only loop vertices are used: each lies on an edge of the box, none inside a face.
  std::set<uint64_t> used(record.triangles.begin(), record.triangles.end());
  ASSERT_LT(used.size(), record.vertices.size());
  for (uint64_t v : used) {
    const vec3d_s p = record.vertices[v];
    EXPECT_GE((p.x == 0 || p.x == 4) + (p.y == 0 || p.y == 1) + (p.z == 0 || p.z == 1), 2);
  }
  EXPECT_NEAR(rebuildManifold(record, solid_c()).volume(), 4, 1e-12);
}

TEST(PlanarFaces, FaceWithAHole) {
  const solid_c block = box({0, 0, 0}, {3, 3, 1}) - box({1, 1, -1}, {2, 2, 2});
  ASSERT_NEAR(block.volume(), 8, 1e-12);
  planarMesh_s record;
  extractPlanarFaces(block, record);
  double top = 0, topTriangles = 0;
  for (const auto& f : record.faces) {
    bool onTop = true;
    for (const vec3d_s& p : f) onTop = onTop && p.z == 1;
    if (onTop) top += polygonArea(f);
  }
  for (size_t t = 0; t < record.triangles.size(); t += 3) {
    const vec3d_s p0 = record.vertices[record.triangles[t]], p1 = record.vertices[record.triangles[t + 1]],
                  p2 = record.vertices[record.triangles[t + 2]];
    if (p0.z == 1 && p1.z == 1 && p2.z == 1) topTriangles += 0.5 * cross(p1 - p0, p2 - p0).z;
  }
  EXPECT_NEAR(top, 8, 1e-12);
  EXPECT_NEAR(topTriangles, 8, 1e-12);
  EXPECT_NEAR(rebuildManifold(record, solid_c()).volume(), 8, 1e-12);
}

TEST(PlanarFaces, NearVerticesCollapseOnlyWithinTheDistance) {
  // The corner (1, 1, 1) cut off by a tiny triangle whose edges are d long.
  for (const auto& [d, vertices] : {std::pair{1e-6, 8u}, std::pair{3e-6, 10u}}) {
    const double e = 1 - d / std::sqrt(2.0);
    Points corners = boxCorners({0, 0, 0}, {1, 1, 1});
    corners.pop_back();
    planarMesh_s record;
    extractPlanarFaces(solid_c::hull(concat(corners, {{1, 1, e}, {1, e, 1}, {e, 1, 1}})), record);
    EXPECT_EQ(record.vertices.size(), vertices) << d;
  }
}

TEST(PlanarFaces, VertexNearThreePlanesIsSnappedOntoTheirCorner) {
  // A unit cube whose corner (1, 1, 1) is pushed in by 5e-7 on every axis;
  // the faces there are split along the diagonal that avoids it, so the
  // larger triangles give the exact planes.
  const double e = 1 - 5e-7;
  solidMesh_s mesh;
  for (int v = 0; v < 8; v++)
    mesh.vertProperties.insert(mesh.vertProperties.end(),
                               {v == 7 ? e : double(v & 1), v == 7 ? e : double(v >> 1 & 1), v == 7 ? e : double(v >> 2)});
  const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (const auto& f : faces) {
    int k = 0;
    while (k < 3 && f[k] != 7) k++;
    auto c = [&](int i) { return uint64_t(f[(k + i) % 4]); };
    mesh.triVerts.insert(mesh.triVerts.end(), {c(1), c(2), c(3), c(3), c(0), c(1)});
  }
  const solid_c dented(mesh);
  ASSERT_EQ(dented.status(), solid_c::NO_ERROR);
  planarMesh_s record;
  extractPlanarFaces(dented, record);
  bool snapped = false;
  for (const vec3d_s& p : record.vertices) {
    EXPECT_FALSE(p.x == e && p.y == e && p.z == e);
    snapped = snapped || (p.x == 1 && p.y == 1 && p.z == 1);
  }
  EXPECT_TRUE(snapped);
  EXPECT_EQ(record.faces.size(), 6u);
}

TEST(PlanarFaces, RebuildFlipsADegenerateTriangleAway) {
  // A unit cube with a vertex M in the middle of its top front edge: the top
  // uses M, the front does not, and a triangle of no area (A, B, M) closes
  // the gap. The front triangle across A-B lies in one plane with M.
  planarMesh_s record;
  record.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0.5, 0, 1}};
  const uint64_t A = 4, B = 5, M = 8;
  record.triangles = {0, 2, 1, 0, 3, 2,  // bottom
                      0, 1, B, 0, B, A,  // front
                      1, 2, 6, 1, 6, B,  // right
                      2, 3, 7, 2, 7, 6,  // back
                      3, 0, A, 3, A, 7,  // left
                      A, M, 7, M, B, 6, M, 6, 7,  // top
                      A, B, M};
  EXPECT_NE(solid_c(solidMesh_s{{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0.5, 0, 1},
                                record.triangles})
                .status(),
            solid_c::NO_ERROR);
  const solid_c rebuilt = rebuildManifold(record, solid_c());
  EXPECT_EQ(rebuilt.status(), solid_c::NO_ERROR);
  EXPECT_NEAR(rebuilt.volume(), 1, 1e-12);
  for (size_t t = 0; t < record.triangles.size(); t += 3) {
    const vec3d_s p0 = record.vertices[record.triangles[t]], p1 = record.vertices[record.triangles[t + 1]],
                  p2 = record.vertices[record.triangles[t + 2]];
    EXPECT_GT(length(cross(p1 - p0, p2 - p0)), 0.1) << "triangle " << t / 3;
  }
}

TEST(PlanarFaces, RebuildTakesAwayStripsOfSliversAlongCreases) {
  // The last solid of a bevelled six-prism hexagon: along three creases,
  // strips of slivers about 1e-10 high that snapping lays onto the crease,
  // and two triangles of a doubled area below 1e-16.
  const solid_c solid(meshFile("crease_slivers.mesh"));
  ASSERT_EQ(solid.status(), solid_c::NO_ERROR);
  planarMesh_s record;
  extractPlanarFaces(solid, record);
  const solid_c rebuilt = rebuildManifold(record, solid);
  EXPECT_EQ(rebuilt.status(), solid_c::NO_ERROR);
  EXPECT_NEAR(rebuilt.volume(), solid.volume(), 1e-7);
  const solidMesh_s mesh = rebuilt.mesh();
  auto f = [](const vec3d_s& v) { return Vector3Df(float(v.x), float(v.y), float(v.z)); };
  for (size_t t = 0; t < mesh.triVerts.size(); t += 3) {
    const vec3d_s p0 = corner(mesh, mesh.triVerts[t]), p1 = corner(mesh, mesh.triVerts[t + 1]),
                  p2 = corner(mesh, mesh.triVerts[t + 2]);
    EXPECT_GE(length(cross(p1 - p0, p2 - p0)), 1e-14) << "triangle " << t / 3;
    EXPECT_NE(((f(p1) - f(p0)) ^ (f(p2) - f(p0))).squaredModule(), 0) << "triangle " << t / 3;
  }
}

TEST(PlanarFaces, RebuildTakesAwayTrianglesThatFlipsTurnOver) {
  // The re-triangulated surface of a bevelled ten-cell prism piece: along a
  // thin wedge, flips make a triangle and its copy facing the other way; a
  // further flip across the pair would give both a repeated corner. Without
  // source triangles, only the rebuild itself can give a solid.
  const solidMesh_s surface = meshFile("flipped_wedge.mesh");
  planarMesh_s record;
  for (size_t i = 0; i < surface.vertProperties.size(); i += 3) record.vertices.push_back(corner(surface, i / 3));
  record.triangles = surface.triVerts;
  double enclosed = 0;
  for (size_t t = 0; t < surface.triVerts.size(); t += 3)
    enclosed += dot(corner(surface, surface.triVerts[t]),
                    cross(corner(surface, surface.triVerts[t + 1]), corner(surface, surface.triVerts[t + 2]))) / 6;
  const solid_c rebuilt = rebuildManifold(record, solid_c());
  EXPECT_EQ(rebuilt.status(), solid_c::NO_ERROR);
  EXPECT_NEAR(rebuilt.volume(), enclosed, 1e-9);
  EXPECT_GT(enclosed, 1);
}

TEST(PlanarFaces, EmptySolidGivesAnEmptyRecordAndTheFallback) {
  planarMesh_s record;
  extractPlanarFaces(unitCube(), record);
  extractPlanarFaces(solid_c(), record);
  EXPECT_TRUE(record.vertices.empty());
  EXPECT_TRUE(record.triangles.empty());
  EXPECT_TRUE(record.sourceTriangles.empty());
  EXPECT_TRUE(record.faces.empty());
  EXPECT_NEAR(rebuildManifold(record, box({0, 0, 0}, {2, 1, 1})).volume(), 2, 1e-12);
}

}  // namespace
