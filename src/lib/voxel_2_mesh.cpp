// The sphere mesher of the sphere grid. Each sphere's surface is cut into
// fixed patches that follow the lattice: a 30 degree cap around each of the
// 12 neighbour directions, a triangle around each (±1, ±1, ±1) direction and
// an octagon around each axis. Patches are subdivided recursively; a cap
// whose neighbour is present becomes a neck with a rounded fillet. Shared
// boundary points of one sphere are built by identical constructions, so
// they are equal as floats and weld exactly; the two ends of a neck meet in
// the middle plane, where each point of the second end joins the nearest
// point of the first.

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "face.h"
#include "halfedge.h"
#include "polyhedron.h"
#include "vertex.h"
#include "vertexlist.h"
#include "voxel_2.h"

namespace {

typedef Vector3Df vec_t;

constexpr double SQRT2 = 1.4142135623730951;
constexpr double COS15 = 0.9659258262890683;
constexpr double DEG105 = 1.8325957145940461;
constexpr double CHORD30 = 0.5176380902050415;  // 2 sin 15°, the chord of 30 degrees
constexpr double DEG30 = 0.5235987755982988;
constexpr double DEG60 = 1.0471975511965976;
constexpr double TINY = 1e-6;
// Band angles closer than this are taken as one, so that no band is thinner
// than float corners can tell apart.
constexpr float ANGLE_STEP = 1e-4f;

// The sphere mesher's own face flags.
constexpr int FLAGS_CAP = 0;
constexpr int FLAGS_CONNECTION = 1;
constexpr int FLAGS_FILLED = 9;
constexpr int FLAGS_VARIABLE = 12;

// d(n), the direction towards neighbour n.
constexpr int DIRECTION[12][3] = {
    {-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 0, -1}, {-1, 0, 1},
    {1, 0, -1},  {1, 0, 1},  {0, -1, -1}, {0, -1, 1}, {0, 1, -1}, {0, 1, 1},
};

// Per cap, the six directions its ring points lie towards, counter-clockwise
// seen from outside.
constexpr int CAP_HEXAGON[12][6][3] = {
    {{-1, -2, 0}, {-1, -2, 1}, {-2, -1, 1}, {-2, -1, 0}, {-2, -1, -1}, {-1, -2, -1}},
    {{-1, 2, 0}, {-1, 2, -1}, {-2, 1, -1}, {-2, 1, 0}, {-2, 1, 1}, {-1, 2, 1}},
    {{2, -1, 1}, {1, -2, 1}, {1, -2, 0}, {1, -2, -1}, {2, -1, -1}, {2, -1, 0}},
    {{2, 1, -1}, {1, 2, -1}, {1, 2, 0}, {1, 2, 1}, {2, 1, 1}, {2, 1, 0}},
    {{-1, -1, -2}, {-2, -1, -1}, {-2, 0, -1}, {-2, 1, -1}, {-1, 1, -2}, {-1, 0, -2}},
    {{-2, -1, 1}, {-1, -1, 2}, {-1, 0, 2}, {-1, 1, 2}, {-2, 1, 1}, {-2, 0, 1}},
    {{2, -1, -1}, {1, -1, -2}, {1, 0, -2}, {1, 1, -2}, {2, 1, -1}, {2, 0, -1}},
    {{2, 0, 1}, {2, 1, 1}, {1, 1, 2}, {1, 0, 2}, {1, -1, 2}, {2, -1, 1}},
    {{0, -1, -2}, {1, -1, -2}, {1, -2, -1}, {0, -2, -1}, {-1, -2, -1}, {-1, -1, -2}},
    {{1, -2, 1}, {1, -1, 2}, {0, -1, 2}, {-1, -1, 2}, {-1, -2, 1}, {0, -2, 1}},
    {{0, 1, -2}, {-1, 1, -2}, {-1, 2, -1}, {0, 2, -1}, {1, 2, -1}, {1, 1, -2}},
    {{-1, 2, 1}, {-1, 1, 2}, {0, 1, 2}, {1, 1, 2}, {1, 2, 1}, {0, 2, 1}},
};

// A direction and the cap on whose ring its ring point is taken.
struct ringCorner_s {
  int v[3];
  int cap;
};

// Octant triangles; the edge from a corner to the next lies on the ring of
// the first corner's cap.
constexpr ringCorner_s OCTANT[8][3] = {
    {{{1, 1, 2}, 7}, {{2, 1, 1}, 3}, {{1, 2, 1}, 11}},
    {{{2, 1, -1}, 6}, {{1, 1, -2}, 10}, {{1, 2, -1}, 3}},
    {{{2, -1, -1}, 2}, {{1, -2, -1}, 8}, {{1, -1, -2}, 6}},
    {{{-1, 1, -2}, 4}, {{-2, 1, -1}, 1}, {{-1, 2, -1}, 10}},
    {{{-1, -1, -2}, 8}, {{-1, -2, -1}, 0}, {{-2, -1, -1}, 4}},
    {{{-1, 1, 2}, 11}, {{-1, 2, 1}, 1}, {{-2, 1, 1}, 5}},
    {{{-1, -2, 1}, 9}, {{-1, -1, 2}, 5}, {{-2, -1, 1}, 0}},
    {{{2, -1, 1}, 7}, {{1, -1, 2}, 9}, {{1, -2, 1}, 2}},
};

// Axis octagons (-z, -x, -y, +x, +z, +y), counter-clockwise seen from
// outside; the odd entries lie on the ring of the cap of the entry before.
constexpr ringCorner_s OCTAGON[6][8] = {
    {{{0, 1, -2}, 10}, {{1, 1, -2}, 10}, {{1, 0, -2}, 6}, {{1, -1, -2}, 6},
     {{0, -1, -2}, 8}, {{-1, -1, -2}, 8}, {{-1, 0, -2}, 4}, {{-1, 1, -2}, 4}},
    {{{-2, 0, -1}, 4}, {{-2, -1, -1}, 4}, {{-2, -1, 0}, 0}, {{-2, -1, 1}, 0},
     {{-2, 0, 1}, 5}, {{-2, 1, 1}, 5}, {{-2, 1, 0}, 1}, {{-2, 1, -1}, 1}},
    {{{1, -2, 0}, 2}, {{1, -2, 1}, 2}, {{0, -2, 1}, 9}, {{-1, -2, 1}, 9},
     {{-1, -2, 0}, 0}, {{-1, -2, -1}, 0}, {{0, -2, -1}, 8}, {{1, -2, -1}, 8}},
    {{{2, 1, 0}, 3}, {{2, 1, 1}, 3}, {{2, 0, 1}, 7}, {{2, -1, 1}, 7},
     {{2, -1, 0}, 2}, {{2, -1, -1}, 2}, {{2, 0, -1}, 6}, {{2, 1, -1}, 6}},
    {{{0, 1, 2}, 11}, {{-1, 1, 2}, 11}, {{-1, 0, 2}, 5}, {{-1, -1, 2}, 5},
     {{0, -1, 2}, 9}, {{1, -1, 2}, 9}, {{1, 0, 2}, 7}, {{1, 1, 2}, 7}},
    {{{0, 2, 1}, 11}, {{1, 2, 1}, 11}, {{1, 2, 0}, 3}, {{1, 2, -1}, 3},
     {{0, 2, -1}, 10}, {{-1, 2, -1}, 10}, {{-1, 2, 0}, 1}, {{-1, 2, 1}, 1}},
};

// The points where the necks of two spheres meet, in the middle plane
// between them. Both spheres construct them, from different centres, so the
// floats differ a little: the first sphere's points become vertices, and
// each point of the second joins the nearest of them.
class neckSeams_c {
public:
  int vertexOf(vertexList_c& vertices, int cell, int neighbour, const vec_t& at) {
    auto& seam = seams[std::minmax(cell, neighbour)];
    if (seam.owner < 0) seam.owner = cell;
    if (seam.owner == cell) {
      const int v = vertices.get(at.x(), at.y(), at.z());
      // Neighbouring sectors ask for the point they share one after the
      // other; kept once, it costs the second sphere's searches nothing.
      if (seam.points.empty() || seam.points.back().second != v) seam.points.emplace_back(at, v);
      return v;
    }
    const std::pair<vec_t, int>* nearest = &seam.points.front();
    for (const auto& q : seam.points)
      if ((q.first - at).squaredModule() < (nearest->first - at).squaredModule()) nearest = &q;
    return nearest->second;
  }

private:
  struct seam_s {
    int owner = -1;
    std::vector<std::pair<vec_t, int>> points;
  };
  std::map<std::pair<int, int>, seam_s> seams;
};

// What every step of one run shares; the tags go to every face emitted next.
struct sphereParams_s {
  float radius, innerRadius, offset;
  bool outer;
  float holeDiameter, connectionRadius;
  float cx, cy, cz;
  float filletRadial, filletAxial, filletRadius;
  float neckAngle, filletEndAngle, sphereStartAngle;
  vertexList_c* vertexList;
  Polyhedron* mesh;  // the list's target, which the list does not tell
  int flags, cell, facet;
  uint8_t color;
  // The ascending band angles of every connection sector, from the neck's
  // end in the middle plane to the cap ring.
  std::vector<float> bandAngles;
  neckSeams_c* seams;
  int neighbourCell[12];  // the linear index of neighbour n, where present
};

vec_t vectorOf(const int* v) { return vec_t(float(v[0]), float(v[1]), float(v[2])); }

vec_t unitOf(vec_t v) {
  v.normalize();
  return v;
}

double angleBetween(const vec_t& a, const vec_t& b) {
  return std::acos(std::clamp((a * b) / (a.module() * b.module()), -1.0, 1.0));
}

// Every point on the unit sphere is normalised once, where it is made, and
// used as it is from then on: normalising again can move it by a rounding
// step, and the patches on both sides of an edge must build the same floats.

// The point on the unit sphere 30 degrees of arc from d(n) towards h.
vec_t ringPoint(int n, const vec_t& h) {
  const int* d = DIRECTION[n];
  const vec_t u(float(d[0] / SQRT2), float(d[1] / SQRT2), float(d[2] / SQRT2));
  const float length = float(h.module());
  const float theta = std::acos(float((vectorOf(d) * h) / (float(SQRT2) * length)));
  const float k = float(COS15 / (std::sin(float(DEG105) - theta) * length));
  const vec_t w = unitOf(h * k - u);
  return unitOf(u + w * float(CHORD30));
}

// The ring point of a table vector. One without a zero entry lies 30 degrees
// from both caps whose rings share it, so it is taken as it is: both caps
// then build the same floats.
vec_t tableRingPoint(int n, const int* v) {
  if (v[0] != 0 && v[1] != 0 && v[2] != 0) return unitOf(vectorOf(v));
  return ringPoint(n, vectorOf(v));
}

vec_t ringPoint(const ringCorner_s& c) { return tableRingPoint(c.cap, c.v); }

vec_t capRingPoint(int n, int j) { return tableRingPoint(n, CAP_HEXAGON[n][j % 6]); }

// The midpoint of a patch edge: on the cap's ring for an edge on ring
// `owner`, else on the unit sphere.
vec_t edgeMidpoint(int owner, const vec_t& a, const vec_t& b) {
  const vec_t mean = (a + b) * 0.5f;
  return owner == -1 ? unitOf(mean) : ringPoint(owner, mean);
}

// The vertex at q from the current sphere's centre.
int vertexAt(sphereParams_s& p, const vec_t& q) {
  const vec_t at = vec_t(p.cx, p.cy, p.cz) + q;
  return p.vertexList->get(at.x(), at.y(), at.z());
}

void emitTriangle(sphereParams_s& p, int v0, int v1, int v2) {
  if (v0 == v1 || v1 == v2 || v0 == v2) return;
  Face* f = p.mesh->addFace(v0, v1, v2);
  f->flags = p.flags;
  f->cell = p.cell;
  f->facet = p.facet;
  f->color = p.color;
}

void emitSphereTriangle(sphereParams_s& p, const vec_t& q0, const vec_t& q1, const vec_t& q2) {
  emitTriangle(p, vertexAt(p, q0), vertexAt(p, q1), vertexAt(p, q2));
}

float surfaceRadius(const sphereParams_s& p) { return p.outer ? p.radius - p.offset : p.innerRadius - p.offset; }

// A spherical triangle; owner k belongs to the edge from corner k to the next.
void meshSurfacePatch(sphereParams_s& p, int owner0, int owner1, int owner2, int level, const vec_t& c0,
                      const vec_t& c1, const vec_t& c2) {
  if (level >= 1) {
    const vec_t m01 = edgeMidpoint(owner0, c0, c1), m12 = edgeMidpoint(owner1, c1, c2),
                m20 = edgeMidpoint(owner2, c2, c0);
    meshSurfacePatch(p, owner0, -1, owner2, level - 1, c0, m01, m20);
    meshSurfacePatch(p, owner1, -1, owner0, level - 1, c1, m12, m01);
    meshSurfacePatch(p, owner2, -1, owner1, level - 1, c2, m20, m12);
    meshSurfacePatch(p, -1, -1, -1, level - 1, m01, m12, m20);
    return;
  }
  const float r = surfaceRadius(p);
  // The inner surface faces into the cavity.
  if (p.outer)
    emitSphereTriangle(p, c0 * r, c1 * r, c2 * r);
  else
    emitSphereTriangle(p, c0 * r, c2 * r, c1 * r);
}

// Distance from the centre to the neck, fillet or sphere in the direction
// `angle` from the connection axis.
float intersectCurve(const sphereParams_s& p, float angle) {
  const double f = double(p.radius - p.offset) * p.connectionRadius / 2;
  const double s = p.filletAxial, fr = p.filletRadial, rho = p.filletRadius;
  const double g = 1 / std::tan(double(angle));
  if (s > fr * g) return p.radius - p.offset;
  const double t = -2 * (g * s + fr) / (g * g + 1);
  const double disc = t * t / 4 - (fr * fr + s * s - rho * rho) / (g * g + 1);
  if (disc >= 0) {
    const double r = -t / 2 - std::sqrt(disc);
    const double axial = r * g;
    // The fillet's arc ends where it touches the neck, at axial s; beyond
    // that the circle is no surface, and a ray that meets it there past the
    // neck (when a large offset lets the circle cross the middle plane) must
    // end on the neck.
    if (axial < 10000 && axial > f * g && axial <= s) return float(std::sqrt(r * r + axial * axial));
  }
  return float(std::sqrt(f * f + (f * g) * (f * g)));
}

// The direction at `angle` from d(n) on the segment from d(n) to the side
// point, found by bisection; the side point itself when it lies closer, and
// always on the ring.
vec_t bandDirection(int n, float angle, const vec_t& side) {
  const vec_t d = vectorOf(DIRECTION[n]);
  if (angle >= float(DEG30) || angle >= angleBetween(d, side)) return side;
  float lo = 0, hi = 1;
  vec_t q;
  do {
    const float t = (lo + hi) / 2;
    q = d * (1 - t) + side * t;
    if (angle < angleBetween(d, q))
      hi = t;
    else
      lo = t;
  } while (hi - lo > TINY);
  return q;
}

// The vertex of a connection sector at band angle number i on the side
// point. Its direction is scaled as a patch corner is, so that the ring's
// points equal those of the neighbouring patches; the neck's end joins the
// neighbour's.
int bandVertex(sphereParams_s& p, int n, size_t i, const vec_t& side) {
  const float angle = p.bandAngles[i];
  const vec_t q = i + 1 == p.bandAngles.size() ? side * surfaceRadius(p)
                                               : unitOf(bandDirection(n, angle, side)) * intersectCurve(p, angle);
  if (i > 0) return vertexAt(p, q);
  return p.seams->vertexOf(*p.vertexList, p.cell, p.neighbourCell[n], vec_t(p.cx, p.cy, p.cz) + q);
}

// The sector of cap n between two of its ring points, as a neck towards the
// present neighbour n.
void meshConnection(sphereParams_s& p, int n, int level, vec_t p1, const vec_t& p2) {
  for (; level >= 1; level--) {
    const vec_t q = ringPoint(n, (p1 + p2) * 0.5f);
    meshConnection(p, n, level - 1, p1, q);
    p1 = q;
  }
  int lo1 = bandVertex(p, n, 0, p1), lo2 = bandVertex(p, n, 0, p2);
  for (size_t i = 1; i < p.bandAngles.size(); i++) {
    const int hi1 = bandVertex(p, n, i, p1), hi2 = bandVertex(p, n, i, p2);
    emitTriangle(p, lo2, lo1, hi2);
    emitTriangle(p, lo1, hi1, hi2);
    lo1 = hi1;
    lo2 = hi2;
  }
}

// Appends the upper ends of the bands that split the angles from a0 to a1
// `level` times, ascending.
void splitBand(std::vector<float>& angles, int level, float a0, float a1) {
  while (level > 0 && std::fabs(a1 - a0) > TINY) {
    const float mid = (a0 + a1) / 2;
    splitBand(angles, level - 1, a0, mid);
    a0 = mid;
    level--;
  }
  angles.push_back(a1);
}

// The band angles of every connection sector: the neck in one band, the
// fillet and the sphere in 2^recursions each, angles closer than a step
// taken as one, the last one on the ring.
std::vector<float> bandAnglesOf(const sphereParams_s& p, int recursions) {
  std::vector<float> all{p.neckAngle};
  if (p.neckAngle < p.filletEndAngle) splitBand(all, 0, p.neckAngle, p.filletEndAngle);
  if (p.filletEndAngle < p.sphereStartAngle) splitBand(all, recursions, p.filletEndAngle, p.sphereStartAngle);
  if (p.sphereStartAngle < float(DEG30)) splitBand(all, recursions, p.sphereStartAngle, float(DEG30));
  std::vector<float> kept{all[0]};
  for (float a : all)
    if (a - kept.back() >= ANGLE_STEP) kept.push_back(a);
  if (kept.size() > 1 && float(DEG30) - kept.back() < ANGLE_STEP) kept.pop_back();
  kept.push_back(float(DEG30));
  return kept;
}

// A point of a round hole's edge: moved to the hole's width from the axis
// point along the line from it.
vec_t onHoleEdge(const vec_t& A, const vec_t& point, float width) {
  const vec_t away = point - A;
  const double distance = away.module();
  if (distance < TINY) return point;
  return A + away * float(width / distance);
}

// The quad between the chord from pa to pb and the hole edge from hb to ha;
// `mark` tells that the side from hb to ha lies on the hole edge.
void meshHolePatch(sphereParams_s& p, bool mark, int level, const vec_t& A, const vec_t& pa, const vec_t& pb,
                   const vec_t& ha, const vec_t& hb) {
  if (level >= 1) {
    const vec_t mab = unitOf((pa + pb) * 0.5f), mbh = unitOf((pb + hb) * 0.5f), mha = unitOf((ha + pa) * 0.5f);
    vec_t mhh = (hb + ha) * 0.5f;
    if (mark && p.holeDiameter > 0) mhh = onHoleEdge(A, mhh, p.holeDiameter / (2 * p.radius));
    mhh.normalize();
    // Between the middles of the chord and of the hole edge: the mean of the
    // four corners lies inside a round hole whose edge bows out past them.
    const vec_t c = unitOf((mab + mhh) * 0.5f);
    meshHolePatch(p, false, level - 1, A, pa, mab, mha, c);
    meshHolePatch(p, false, level - 1, A, mab, pb, c, mbh);
    meshHolePatch(p, mark, level - 1, A, mha, c, ha, mhh);
    meshHolePatch(p, mark, level - 1, A, c, mbh, mhh, hb);
    return;
  }
  if ((pa - hb).module() > (pb - ha).module()) {
    meshSurfacePatch(p, -1, -1, -1, 0, pa, pb, ha);
    meshSurfacePatch(p, -1, -1, -1, 0, pb, hb, ha);
  } else {
    meshSurfacePatch(p, -1, -1, -1, 0, pa, pb, hb);
    meshSurfacePatch(p, -1, -1, -1, 0, pa, hb, ha);
  }
  if (mark && p.outer) {
    const float ri = p.innerRadius - p.offset, ro = p.radius - p.offset;
    emitSphereTriangle(p, ha * ri, hb * ro, hb * ri);
    emitSphereTriangle(p, ha * ri, ha * ro, hb * ro);
  }
}

// The middle of an axis octagon: two triangles, or four hole patches.
void meshOctagonCentre(sphereParams_s& p, const ringCorner_s* E, int recursions, bool hole) {
  if (!hole) {
    meshSurfacePatch(p, -1, -1, -1, recursions, ringPoint(E[0]), ringPoint(E[2]), ringPoint(E[4]));
    meshSurfacePatch(p, -1, -1, -1, recursions, ringPoint(E[4]), ringPoint(E[6]), ringPoint(E[0]));
    return;
  }
  const vec_t A = (vectorOf(E[0].v) + vectorOf(E[2].v) + vectorOf(E[4].v) + vectorOf(E[6].v)) / 8.0f;
  const float width = p.holeDiameter > 0 ? p.holeDiameter / (2 * p.radius)
                                         : float(std::fabs(p.holeDiameter) * SQRT2 / (2 * p.radius));
  auto holeCorner = [&](const vec_t& pa) {
    return (A - pa).module() < TINY ? pa : unitOf(onHoleEdge(A, pa, width));
  };
  for (int k = 2; k <= 8; k += 2) {
    const vec_t pa = ringPoint(E[k - 2]), pb = ringPoint(E[k % 8]);
    meshHolePatch(p, true, recursions, A, pa, pb, holeCorner(pa), holeCorner(pb));
  }
}

// One surface of one sphere.
void meshSphere(sphereParams_s& p, int mask, int recursions, bool hollow, bool variable) {
  for (int n = 0; n < 12; n++)
    for (int j = 1; j <= 6; j++) {
      const vec_t p1 = capRingPoint(n, j - 1), p2 = capRingPoint(n, j);
      if (p.outer && (mask >> n & 1) && p.connectionRadius > TINY) {
        p.flags = FLAGS_CONNECTION;
        p.facet = -1;
        meshConnection(p, n, recursions, p1, p2);
      } else {
        p.flags = FLAGS_CAP;
        p.facet = n;
        meshSurfacePatch(p, -1, n, -1, recursions, unitOf(vectorOf(DIRECTION[n])), p1, p2);
      }
    }
  p.flags = variable ? FLAGS_VARIABLE : FLAGS_FILLED;
  p.facet = -1;
  for (const auto& row : OCTANT)
    meshSurfacePatch(p, row[0].cap, row[1].cap, row[2].cap, recursions, ringPoint(row[0]), ringPoint(row[1]),
                     ringPoint(row[2]));
  const bool hole = hollow && std::fabs(p.holeDiameter) >= TINY;
  for (const auto& E : OCTAGON) {
    for (int k = 2; k <= 8; k += 2)
      meshSurfacePatch(p, E[k - 2].cap, E[k % 8].cap, -1, recursions, ringPoint(E[k - 2]), ringPoint(E[k - 1]),
                       ringPoint(E[k % 8]));
    meshOctagonCentre(p, E, recursions, hole);
  }
}

// The largest fillet radius m that fits: its centre stays before the plane
// half-way to the neighbour, and it touches the sphere within 30 degrees of
// the connection axis.
double largestFillet(double R, double e, double f) {
  const double tan60 = std::tan(DEG60);
  auto fits = [&](double m) {
    const double s = std::sqrt((e + m) * (e + m) - (f + m) * (f + m));
    return s <= R && s / (f + m) >= tan60;
  };
  double lo = 0, hi = 10;
  if (fits(hi)) {
    while (fits(hi)) {
      lo = hi;
      hi *= 2;
    }
  }
  while (std::fabs(lo - hi) > TINY) {
    const double mid = (lo + hi) / 2;
    // At large radii the doubles run out of steps before the tolerance.
    if (mid == lo || mid == hi) break;
    (fits(mid) ? lo : hi) = mid;
  }
  return hi;
}

void setUpFillet(sphereParams_s& p, float curvatureRadius) {
  const double e = double(p.radius) - p.offset, f = e * p.connectionRadius / 2;
  const double rho = largestFillet(p.radius, e, f) * curvatureRadius;
  const double s = std::sqrt((e + rho) * (e + rho) - (f + rho) * (f + rho));
  p.filletRadius = float(rho);
  p.filletAxial = float(s);
  p.filletRadial = float(f + rho);
  p.neckAngle = float(std::atan(f / p.radius));
  p.filletEndAngle = std::max(p.neckAngle, float(std::atan2(f, s)));
  p.sphereStartAngle = std::max(p.filletEndAngle, float(std::atan2(f + rho, s)));
}

// Whether every edge is run once in each direction, so that pairing the
// twins needs no guess and leaves no opening. Details too small for the
// floats of their coordinates break this.
bool closedAndManifold(const Polyhedron& mesh) {
  std::vector<std::pair<int, int>> runs;
  runs.reserve(size_t(mesh.numHalfEdges()));
  for (int i = 0; i < mesh.numFaces(); i++) {
    const HalfEdge* first = mesh.face(i)->edge();
    const HalfEdge* he = first;
    do {
      const int from = he->dst()->index();
      he = he->next();
      runs.emplace_back(from, he->dst()->index());
    } while (he != first);
  }
  std::sort(runs.begin(), runs.end());
  if (std::adjacent_find(runs.begin(), runs.end()) != runs.end()) return false;
  for (const auto& r : runs)
    if (!std::binary_search(runs.begin(), runs.end(), std::make_pair(r.second, r.first))) return false;
  return true;
}

}  // namespace

Polyhedron* voxel_2_c::getMesh(float radius, float connectionRadius, float curvatureRadius, float offset,
                               int recursions, float innerRadius, float holeDiameter) const {
  return getMeshInternal(radius, connectionRadius, curvatureRadius, offset, recursions, innerRadius, holeDiameter,
                         false);
}

Polyhedron* voxel_2_c::getMeshInternal(float radius, float connectionRadius, float curvatureRadius, float offset,
                                       int recursions, float innerRadius, float holeDiameter, bool drawing) const {
  std::unique_ptr<Polyhedron> mesh(new Polyhedron);
  const bool hollow = innerRadius > TINY;
  // A cavity whose surface radius is not positive would turn inside out.
  if (hollow && innerRadius - offset <= 0) return mesh.release();
  {
    vertexList_c vertices(mesh.get());
    neckSeams_c seams;
    sphereParams_s p{};
    p.radius = radius;
    p.innerRadius = innerRadius;
    p.offset = offset;
    p.holeDiameter = holeDiameter;
    p.connectionRadius = connectionRadius;
    p.vertexList = &vertices;
    p.mesh = mesh.get();
    p.seams = &seams;
    setUpFillet(p, curvatureRadius);
    p.bandAngles = bandAnglesOf(p, recursions);
    const float step = 2 * radius;
    for (unsigned x = 0; x < sx; x++)
      for (unsigned y = 0; y < sy; y++)
        for (unsigned z = 0; z < sz; z++) {
          if (!validCoordinate(int(x), int(y), int(z)) || getState(x, y, z) == EMPTY) continue;
          int mask = 0;
          for (int n = 0; n < 12; n++) {
            int nx, ny, nz;
            getNeighbor(unsigned(n), 0, int(x), int(y), int(z), &nx, &ny, &nz);
            if (isEmpty2(nx, ny, nz) || !validCoordinate(nx, ny, nz)) continue;
            mask |= 1 << n;
            p.neighbourCell[n] = int(getIndex(unsigned(nx), unsigned(ny), unsigned(nz)));
          }
          p.cx = float(double(float(x) * step) * HALF_SQRT2 + radius);
          p.cy = float(double(float(y) * step) * HALF_SQRT2 + radius);
          p.cz = float(double(float(z) * step) * HALF_SQRT2 + radius);
          p.color = uint8_t(getColor(x, y, z));
          p.cell = int(getIndex(x, y, z));
          p.outer = true;
          const bool variable = getState(x, y, z) == VARIABLE;
          meshSphere(p, mask, recursions, hollow, variable);
          if (hollow) {
            p.outer = false;
            p.flags = 0;
            p.cell = 0;
            meshSphere(p, mask, recursions, hollow, variable);
          }
        }
  }
  if (drawing) return mesh.release();
  if (!closedAndManifold(*mesh)) return new Polyhedron;
  mesh->finalize();
  return mesh.release();
}

Polyhedron* voxel_2_c::getDrawingMesh() const { return getMeshInternal(0.5f, 0.7f, 1, 0.01f, 1, 0, 0, true); }

Polyhedron* voxel_2_c::getSTLMesh() const { return getMesh(0.5f, 0.7f, 1, 0.02f, 2, 0, 0); }
