// The sphere mesher: closed, consistently wound surfaces of the right
// topology on random shapes, the face tags, the neck geometry and the volume
// of one sphere; the refusals that give an empty mesh.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "face.h"
#include "gridtype.h"
#include "halfedge.h"
#include "polyhedron.h"
#include "vertex.h"
#include "voxel_2.h"

namespace {

const gridType_c sphereGrid(gridType_c::GRID_SPHERES);

constexpr double PI = 3.141592653589793;

struct cell_s {
  int x, y, z;
};

constexpr int DIRECTION[12][3] = {
    {-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 0, -1}, {-1, 0, 1},
    {1, 0, -1},  {1, 0, 1},  {0, -1, -1}, {0, -1, 1}, {0, 1, -1}, {0, 1, 1},
};

// The run's parameters in the order getMesh takes them.
struct params_s {
  float radius = 0.5f, connection = 0.7f, curvature = 1, offset = 0.02f;
  int recursions = 2;
  float inner = 0, hole = 0;
};

std::unique_ptr<voxel_2_c> shapeOf(unsigned sx, unsigned sy, unsigned sz, const std::vector<cell_s>& cells,
                                   int state = voxel_c::FILLED) {
  std::unique_ptr<voxel_2_c> v(static_cast<voxel_2_c*>(sphereGrid.getVoxel(sx, sy, sz, 0)));
  for (const auto& c : cells) v->setState(c.x, c.y, c.z, state);
  return v;
}

std::unique_ptr<Polyhedron> meshOf(const voxel_2_c& v, const params_s& p) {
  return std::unique_ptr<Polyhedron>(
      v.getMesh(p.radius, p.connection, p.curvature, p.offset, p.recursions, p.inner, p.hole));
}

// The mesh, with what it wrote on standard error.
std::unique_ptr<Polyhedron> meshCapturing(const voxel_2_c& v, const params_s& p, std::string& err) {
  testing::internal::CaptureStderr();
  std::unique_ptr<Polyhedron> m = meshOf(v, p);
  err = testing::internal::GetCapturedStderr();
  return m;
}

struct point_s {
  double v[3];
};

point_s pos(const Vertex* v) {
  const auto& q = v->position();
  return {{q.x(), q.y(), q.z()}};
}

point_s centreOf(const cell_s& c, float radius) {
  return {{c.x * 2.0 * radius * 0.7071067811865476 + radius, c.y * 2.0 * radius * 0.7071067811865476 + radius,
           c.z * 2.0 * radius * 0.7071067811865476 + radius}};
}

double dist(const point_s& a, const point_s& b) {
  return std::sqrt((a.v[0] - b.v[0]) * (a.v[0] - b.v[0]) + (a.v[1] - b.v[1]) * (a.v[1] - b.v[1]) +
                   (a.v[2] - b.v[2]) * (a.v[2] - b.v[2]));
}

std::vector<point_s> cornersOf(const Face* f) {
  std::vector<point_s> r;
  const HalfEdge* he = f->edge();
  do {
    he = he->next();
    r.push_back(pos(he->dst()));
  } while (he != f->edge());
  return r;
}

point_s centroidOf(const Face* f) {
  point_s c{{0, 0, 0}};
  const auto corners = cornersOf(f);
  for (const auto& q : corners)
    for (int a = 0; a < 3; a++) c.v[a] += q.v[a] / double(corners.size());
  return c;
}

// The volume that the mesh encloses, positive when wound outwards.
double volumeOf(const Polyhedron& m) {
  double six = 0;
  for (int i = 0; i < m.numFaces(); i++) {
    const auto c = cornersOf(m.face(i));
    for (size_t k = 1; k + 1 < c.size(); k++) {
      const double* a = c[0].v;
      const double* b = c[k].v;
      const double* d = c[k + 1].v;
      six += a[0] * (b[1] * d[2] - b[2] * d[1]) + a[1] * (b[2] * d[0] - b[0] * d[2]) +
             a[2] * (b[0] * d[1] - b[1] * d[0]);
    }
  }
  return six / 6;
}

int eulerCharacteristic(const Polyhedron& m) { return m.numVertices() - m.numHalfEdges() / 2 + m.numFaces(); }

// A random connected shape: a walk over the lattice in a box of size n.
std::vector<cell_s> randomWalk(std::mt19937& rng, int n, int steps) {
  std::vector<cell_s> cells{{n / 2 & ~1, n / 2 & ~1, n / 2 & ~1}};
  cell_s at = cells[0];
  for (int i = 0; i < steps; i++) {
    const int* d = DIRECTION[rng() % 12];
    const cell_s next{at.x + d[0], at.y + d[1], at.z + d[2]};
    if (next.x < 0 || next.y < 0 || next.z < 0 || next.x >= n || next.y >= n || next.z >= n) continue;
    at = next;
    cells.push_back(at);
  }
  return cells;
}

// Random lattice cells in a box of size n, mostly not touching.
std::vector<cell_s> randomScatter(std::mt19937& rng, int n, int count) {
  std::vector<cell_s> cells;
  while (int(cells.size()) < count) {
    const cell_s c{int(rng() % n), int(rng() % n), int(rng() % n)};
    if ((c.x + c.y + c.z) % 2 == 0) cells.push_back(c);
  }
  return cells;
}

void expectSoundMesh(const voxel_2_c& v, const params_s& p, const std::string& what) {
  std::string err;
  std::unique_ptr<Polyhedron> m = meshCapturing(v, p, err);
  SCOPED_TRACE(what + " recursions " + std::to_string(p.recursions));
  ASSERT_GT(m->numFaces(), 0);
  EXPECT_TRUE(m->check(true));
  EXPECT_EQ(0, m->numHoles());
  EXPECT_EQ(std::string::npos, err.find("closeSurface"));
  EXPECT_GT(volumeOf(*m), 0);
}

TEST(SphereMesher, RandomShapesGiveClosedSurfaces) {
  std::mt19937 rng(17);
  struct case_s {
    const char* name;
    float offset, connection, inner, hole;
    bool variable;
  };
  const case_s cases[] = {
      {"solid", 0.02f, 0.7f, 0, 0, false},
      // The largest fillet then reaches past the plane half-way to the
      // neighbour.
      {"large offset", 0.05f, 0.75f, 0, 0, false},
      {"hollow", 0.02f, 0.7f, 0.3f, 0, false},
      {"round holes", 0.02f, 0.7f, 0.3f, 0.12f, false},
      {"square holes", 0.02f, 0.7f, 0.3f, -0.12f, false},
      {"variable cells", 0.02f, 0.7f, 0, 0, true},
  };
  for (const auto& c : cases)
    for (int shape = 0; shape < 2; shape++) {
      const auto cells = shape == 0 ? randomWalk(rng, 5, 10) : randomScatter(rng, 6, 5);
      std::unique_ptr<voxel_2_c> v = shapeOf(6, 6, 6, cells);
      if (c.variable) v->setState(cells[0].x, cells[0].y, cells[0].z, voxel_c::VARIABLE);
      for (int r = 0; r <= 3; r++) {
        params_s p;
        p.recursions = r;
        p.offset = c.offset;
        p.connection = c.connection;
        p.inner = c.inner;
        p.hole = c.hole;
        expectSoundMesh(*v, p, std::string(c.name) + (shape == 0 ? " connected" : " scattered"));
      }
    }
}

TEST(SphereMesher, SurfaceTopologyFollowsTheShape) {
  struct case_s {
    const char* name;
    std::vector<cell_s> cells;
    float connection, inner, hole;
    int euler;
  };
  const case_s cases[] = {
      {"one sphere", {{0, 0, 0}}, 0.7f, 0, 0, 2},
      {"chain of three", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, 0.7f, 0, 0, 2},
      {"not connected", {{0, 0, 0}, {1, 1, 0}}, 0, 0, 0, 4},
      // Three mutual neighbours close a ring of necks: one tunnel.
      {"triangle of necks", {{0, 0, 0}, {1, 1, 0}, {1, 0, 1}}, 0.7f, 0, 0, 0},
      {"hollow", {{0, 0, 0}}, 0.7f, 0.3f, 0, 4},
      // Six drain holes join the two surfaces: a shell with five tunnels.
      {"hollow with holes", {{0, 0, 0}}, 0.7f, 0.3f, 0.12f, -8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    params_s p;
    p.connection = c.connection;
    p.inner = c.inner;
    p.hole = c.hole;
    std::unique_ptr<Polyhedron> m = meshOf(*shapeOf(3, 3, 3, c.cells), p);
    EXPECT_EQ(c.euler, eulerCharacteristic(*m));
  }
}

// The cell whose sphere centre lies nearest to the point.
int nearestCell(const std::vector<cell_s>& cells, const point_s& q, float radius) {
  int best = 0;
  for (size_t i = 1; i < cells.size(); i++)
    if (dist(centreOf(cells[i], radius), q) < dist(centreOf(cells[best], radius), q)) best = int(i);
  return best;
}

double angleToDirection(const point_s& from, const point_s& q, int n) {
  double dot = 0, len = 0;
  for (int a = 0; a < 3; a++) {
    dot += (q.v[a] - from.v[a]) * DIRECTION[n][a];
    len += (q.v[a] - from.v[a]) * (q.v[a] - from.v[a]);
  }
  return std::acos(dot / (std::sqrt(len) * std::sqrt(2.0)));
}

TEST(SphereMesher, FaceTagsFollowTheCells) {
  // A filled and a variable cell that are neighbours (cap 3 of the first,
  // cap 0 of the second), and a lone hollow one with holes.
  const std::vector<cell_s> cells{{0, 0, 0}, {1, 1, 0}, {2, 0, 2}};
  std::unique_ptr<voxel_2_c> v = shapeOf(3, 3, 3, {});
  v->set(0, 0, 0, voxel_c::FILLED | 5 << 2);
  v->set(1, 1, 0, voxel_c::VARIABLE | 7 << 2);
  v->set(2, 0, 2, voxel_c::FILLED | 9 << 2);
  params_s p;
  p.inner = 0.3f;
  p.hole = 0.12f;
  std::unique_ptr<Polyhedron> m = meshOf(*v, p);
  ASSERT_GT(m->numFaces(), 0);
  std::set<int> flagsSeen, connectedCaps;
  for (int i = 0; i < m->numFaces(); i++) {
    const Face* f = m->face(i);
    const point_s c = centroidOf(f);
    const int k = nearestCell(cells, c, p.radius);
    const point_s centre = centreOf(cells[k], p.radius);
    // The inner surface has radius 0.28, the hole walls reach from it to 0.48.
    const bool inner = dist(c, centre) < 0.29;
    const unsigned cellIndex = v->getIndex(cells[k].x, cells[k].y, cells[k].z);
    flagsSeen.insert(f->flags);
    EXPECT_EQ(int(v->getColor(cells[k].x, cells[k].y, cells[k].z)), f->color);
    EXPECT_EQ(inner ? 0 : int(cellIndex), f->cell) << "face " << i;
    switch (f->flags) {
      case 0:
        ASSERT_GE(f->facet, 0);
        ASSERT_LT(f->facet, 12);
        EXPECT_LE(angleToDirection(centre, c, f->facet), PI / 6) << "cap face " << i;
        break;
      case 1:
        EXPECT_FALSE(inner);
        EXPECT_EQ(-1, f->facet);
        EXPECT_LE(angleToDirection(centre, c, k == 0 ? 3 : 0), PI / 6);
        connectedCaps.insert(k);
        break;
      case 9:
      case 12:
        EXPECT_EQ(-1, f->facet);
        EXPECT_EQ(k == 1 ? 12 : 9, f->flags);
        break;
      default:
        ADD_FAILURE() << "flags " << f->flags;
    }
  }
  EXPECT_EQ((std::set<int>{0, 1, 9, 12}), flagsSeen);
  EXPECT_EQ((std::set<int>{0, 1}), connectedCaps);
}

TEST(SphereMesher, NecksEndInTheMiddlePlaneAtTheNeckRadius) {
  struct case_s {
    float curvature, offset, connection;
  };
  // With offset 0.05 and connection 0.75 the largest fillet reaches past the
  // middle plane, where the neck must still end.
  for (const case_s& c : {case_s{0, 0.02f, 0.7f}, case_s{0.5f, 0.02f, 0.7f}, case_s{1, 0.02f, 0.7f},
                          case_s{1, 0.05f, 0.75f}, case_s{0.5f, 0.05f, 0.75f}, case_s{1, 0.1f, 0.7f}}) {
    SCOPED_TRACE(std::to_string(c.curvature) + " offset " + std::to_string(c.offset));
    params_s p;
    p.curvature = c.curvature;
    p.offset = c.offset;
    p.connection = c.connection;
    std::unique_ptr<Polyhedron> m = meshOf(*shapeOf(2, 2, 1, {{0, 0, 0}, {1, 1, 0}}), p);
    ASSERT_GT(m->numFaces(), 0);
    // The plane x + y = const half-way between the centres.
    const point_s a = centreOf({0, 0, 0}, p.radius), b = centreOf({1, 1, 0}, p.radius);
    const double mid = (a.v[0] + a.v[1] + b.v[0] + b.v[1]) / 2;
    const double f = (p.radius - p.offset) * p.connection / 2;
    int inPlane = 0;
    for (int i = 0; i < m->numVertices(); i++) {
      const point_s q = pos(m->vertex(i));
      if (std::fabs(q.v[0] + q.v[1] - mid) > 0.01) continue;
      inPlane++;
      // Distance from the line through both centres, along (1, 1, 0).
      const double along = ((q.v[0] - a.v[0]) + (q.v[1] - a.v[1])) / 2;
      const double dx = q.v[0] - a.v[0] - along, dy = q.v[1] - a.v[1] - along, dz = q.v[2] - a.v[2];
      EXPECT_NEAR(f, std::sqrt(dx * dx + dy * dy + dz * dz), 0.005);
    }
    // Six sectors of 2^2 pieces each.
    EXPECT_EQ(24, inPlane);
    EXPECT_TRUE(m->check(true));
  }
}

TEST(SphereMesher, OneSphereLiesBetweenItsInscribedBallAndTheSphere) {
  const float radius = 100;
  const double sphere = 4.0 / 3 * PI * radius * radius * radius;
  double lastError = sphere;
  for (int r = 0; r <= 4; r++) {
    SCOPED_TRACE(r);
    params_s p;
    p.radius = radius;
    p.offset = 0;
    p.recursions = r;
    std::unique_ptr<Polyhedron> m = meshOf(*shapeOf(1, 1, 1, {{0, 0, 0}}), p);
    const point_s centre{{radius, radius, radius}};
    // The ball inside every face plane lies inside the polyhedron.
    double nearest = radius;
    for (int i = 0; i < m->numFaces(); i++) {
      const auto c = cornersOf(m->face(i));
      double e1[3], e2[3], n[3];
      for (int a = 0; a < 3; a++) {
        e1[a] = c[1].v[a] - c[0].v[a];
        e2[a] = c[2].v[a] - c[0].v[a];
      }
      n[0] = e1[1] * e2[2] - e1[2] * e2[1];
      n[1] = e1[2] * e2[0] - e1[0] * e2[2];
      n[2] = e1[0] * e2[1] - e1[1] * e2[0];
      const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      double d = 0;
      for (int a = 0; a < 3; a++) d += n[a] / len * (c[0].v[a] - centre.v[a]);
      EXPECT_GT(d, 0) << "face " << i << " faces inwards";
      nearest = std::min(nearest, d);
    }
    const double volume = volumeOf(*m);
    EXPECT_GT(volume, 4.0 / 3 * PI * nearest * nearest * nearest);
    EXPECT_LT(volume, sphere);
    const double error = sphere - volume;
    EXPECT_LT(error, lastError / 3) << "converges about fourfold per level";
    lastError = error;
  }
  EXPECT_LT(lastError / sphere, 0.002);
}

TEST(SphereMesher, HugeRadiusEndsTheFilletSearch) {
  // Doubles at this scale have steps coarser than the fillet search's
  // tolerance.
  params_s p;
  p.radius = 1e12f;
  p.offset = 0;
  p.recursions = 1;
  std::string err;
  std::unique_ptr<Polyhedron> m = meshCapturing(*shapeOf(2, 2, 1, {{0, 0, 0}, {1, 1, 0}}), p, err);
  // What matters is that the run ends, quietly, with a closed surface or
  // none.
  if (m->numFaces() > 0) {
    EXPECT_TRUE(m->check(true));
  }
  EXPECT_EQ("", err);
}

TEST(SphereMesher, PrintableMeshIsOneClosedSphereOfRadius048) {
  std::unique_ptr<voxel_2_c> v = shapeOf(1, 1, 1, {{0, 0, 0}});
  std::unique_ptr<Polyhedron> m(v->getSTLMesh());
  EXPECT_TRUE(m->check(true));
  EXPECT_EQ(2, eulerCharacteristic(*m));
  for (int i = 0; i < m->numVertices(); i++)
    EXPECT_NEAR(0.48, dist(pos(m->vertex(i)), {{0.5, 0.5, 0.5}}), 0.003);
  // 12 caps of 6 sectors, 8 octant and 6 octagons of 6 triangles, each
  // split into 16.
  EXPECT_EQ((12 * 6 + 8 + 6 * 6) * 16, m->numFaces());
  for (int i = 0; i < m->numFaces(); i++) EXPECT_NE(1, m->face(i)->flags);
}

TEST(SphereMesher, DrawingMeshIsNotFinalizedAndTheWireframeIsTheSame) {
  std::unique_ptr<voxel_2_c> v = shapeOf(2, 2, 1, {{0, 0, 0}, {1, 1, 0}});
  std::unique_ptr<Polyhedron> drawing(v->getDrawingMesh()), wire(v->getWireframeMesh());
  ASSERT_GT(drawing->numFaces(), 0);
  for (int i = 0; i < drawing->numHalfEdges(); i++) ASSERT_EQ(nullptr, drawing->halfEdge(i)->twin());
  EXPECT_EQ(drawing->numFaces(), wire->numFaces());
  EXPECT_EQ(drawing->numVertices(), wire->numVertices());
  // One subdivision: 4 triangles per patch, the necks in bands.
  std::unique_ptr<Polyhedron> once(v->getMeshInternal(0.5f, 0.7f, 1, 0.01f, 1, 0, 0, false));
  EXPECT_EQ(once->numFaces(), drawing->numFaces());
}

TEST(SphereMesher, EmptyShapeGivesAnEmptyMesh) {
  std::unique_ptr<voxel_2_c> v = shapeOf(2, 2, 2, {});
  std::unique_ptr<Polyhedron> m = meshOf(*v, params_s());
  EXPECT_EQ(0, m->numFaces());
  EXPECT_EQ(0, m->numVertices());
  std::unique_ptr<Polyhedron> d(v->getDrawingMesh());
  EXPECT_EQ(0, d->numFaces());
}

TEST(SphereMesher, RefusesWithAnEmptyMesh) {
  struct case_s {
    const char* name;
    float radius, inner;
    int recursions;
    int far;  // the x of the shape's first cell
  };
  const case_s cases[] = {
      // A million cells out the corners of a neck lie closer than their
      // floats tell apart.
      {"far from the origin", 0.5f, 0, 2, 1 << 20},
      // The cavity's surface would have radius 0 or below.
      {"inner radius at the offset", 0.5f, 0.02f, 2, 0},
      {"inner radius below the offset", 0.5f, 0.01f, 2, 0},
  };
  for (const auto& c : cases) {
    std::unique_ptr<voxel_2_c> v = shapeOf(c.far + 3, 3, 1, {{c.far, 0, 0}, {c.far + 1, 1, 0}, {c.far + 2, 0, 0}});
    SCOPED_TRACE(c.name);
    params_s p;
    p.radius = c.radius;
    p.offset = std::min(0.02f, c.radius / 4);
    p.inner = c.inner;
    p.recursions = c.recursions;
    std::string err;
    std::unique_ptr<Polyhedron> m;
    EXPECT_NO_THROW(m = meshCapturing(*v, p, err));
    ASSERT_TRUE(m);
    EXPECT_EQ(0, m->numFaces());
    EXPECT_EQ("", err);
  }
}

TEST(SphereMesher, SmallestRadiusThatStillMeshesIsSound) {
  // Small radii give a sound surface or an empty mesh, never a failed check.
  std::unique_ptr<voxel_2_c> v = shapeOf(3, 3, 1, {{0, 0, 0}, {1, 1, 0}});
  for (float radius = 0.2f; radius > 0.005f; radius *= 0.8f)
    for (int r = 0; r <= 3; r++) {
      SCOPED_TRACE(std::to_string(radius) + " at " + std::to_string(r));
      params_s p;
      p.radius = radius;
      p.offset = 0;
      p.recursions = r;
      std::string err;
      std::unique_ptr<Polyhedron> m;
      ASSERT_NO_THROW(m = meshCapturing(*v, p, err));
      EXPECT_EQ("", err);
      if (m->numFaces() > 0) {
        EXPECT_TRUE(m->check(true));
      }
    }
}

}  // namespace
