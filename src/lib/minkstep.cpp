#include "minkstep.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <thread>
#include <utility>

#include "parallelrun.h"

namespace {

const int TRIES = 6;
const double TURN_STEP = 1e-8;
const double SLIVER_RATIO = 1e-5;
const double STEP_SIMPLIFY = 1e-5;
const double FOLD_AREA = 1e-16;
const double FOLD_HEIGHT = 0.001;
const double FOLD_CELL = 0.1;
const double FACING = -0.999;
const double FOLD_DISTANCE = 1e-4;
const double PRISM_EDGE = -1e-12;
const double FINAL_SIMPLIFY = 1e-6;
const char* const FOLD_MESSAGE = "a Minkowski step left a fold in the surface, even with the bit turned";

using Cell = std::array<int64_t, 3>;

// The triangles of a tried solid that take part in the fold check.
struct foldTables_s {
  std::vector<vec3d_s> normal, centroid;
  std::vector<double> offset;
  std::vector<std::array<vec3d_s, 3>> corners;
  std::map<Cell, std::vector<size_t>> grid;
};

Cell cellOf(const vec3d_s& p) {
  return {int64_t(std::floor(p.x / FOLD_CELL)), int64_t(std::floor(p.y / FOLD_CELL)), int64_t(std::floor(p.z / FOLD_CELL))};
}

// The kernel turned by try i's rotation (Rodrigues) and scaled.
std::vector<vec3d_s> turnedKernel(const std::vector<vec3d_s>& kernel, int i, double amount) {
  const double theta = (i + 1) * TURN_STEP;
  vec3d_s k{0.3 + 0.17 * i, 0.5 - 0.11 * i, 0.8 + 0.07 * i};
  k = (1 / length(k)) * k;
  std::vector<vec3d_s> out;
  for (const vec3d_s& p : kernel)
    out.push_back(amount * (std::cos(theta) * p + std::sin(theta) * cross(k, p) + (dot(k, p) * (1 - std::cos(theta))) * k));
  return out;
}

// The union of every planar piece swept by the kernel; slivers sweep nothing worth a hull.
solid_c sweep(const planarMesh_s& faces, const std::vector<vec3d_s>& kernel) {
  std::vector<solid_c> hulls;
  for (const std::vector<vec3d_s>& f : faces.faces) {
    vec3d_s c{0, 0, 0};
    for (const vec3d_s& v : f) c = c + v;
    c = (1.0 / double(f.size())) * c;
    double doubled = 0, perimeter = 0;
    for (size_t j = 0; j < f.size(); j++) {
      const vec3d_s &a = f[j], &b = f[(j + 1) % f.size()];
      doubled += length(cross(a - c, b - c));
      perimeter += length(b - a);
    }
    if (perimeter <= 0 || doubled / perimeter < SLIVER_RATIO) continue;
    std::vector<vec3d_s> points;
    for (const vec3d_s& v : f)
      for (const vec3d_s& q : kernel) points.push_back(v + q);
    hulls.push_back(solid_c::hull(points));
  }
  return solid_c::batchUnion(hulls);
}

bool pointInTrianglePrism(const foldTables_s& tables, size_t t, const vec3d_s& q) {
  const auto& p = tables.corners[t];
  const vec3d_s& n = tables.normal[t];
  for (int k = 0; k < 3; k++)
    if (dot(cross(p[(k + 1) % 3] - p[k], q - p[k]), n) < PRISM_EDGE) return false;
  return true;
}

foldTables_s foldTables(const solid_c& solid) {
  const solidMesh_s mesh = solid.mesh();
  foldTables_s tables;
  for (size_t t = 0; t < mesh.triVerts.size(); t += 3) {
    const std::array<vec3d_s, 3> p{mesh.vertex(mesh.triVerts[t]), mesh.vertex(mesh.triVerts[t + 1]),
                                   mesh.vertex(mesh.triVerts[t + 2])};
    const vec3d_s c = cross(p[1] - p[0], p[2] - p[0]);
    const double w = length(c);
    const double e = std::max({length(p[1] - p[0]), length(p[2] - p[1]), length(p[0] - p[2])});
    if (w < FOLD_AREA || w / e < FOLD_HEIGHT) continue;
    const vec3d_s n = (1 / w) * c, centroid = (1.0 / 3) * (p[0] + p[1] + p[2]);
    tables.grid[cellOf(centroid)].push_back(tables.normal.size());
    tables.normal.push_back(n);
    tables.centroid.push_back(centroid);
    tables.offset.push_back(dot(n, p[0]));
    tables.corners.push_back(p);
  }
  return tables;
}

// Two coincident layers of surface facing each other.
bool hasFold(const solid_c& solid) {
  const foldTables_s tables = foldTables(solid);
  for (size_t s = 0; s < tables.normal.size(); s++) {
    const Cell key = cellOf(tables.centroid[s]);
    for (int64_t dx = -1; dx <= 1; dx++)
      for (int64_t dy = -1; dy <= 1; dy++)
        for (int64_t dz = -1; dz <= 1; dz++) {
          auto it = tables.grid.find({key[0] + dx, key[1] + dy, key[2] + dz});
          if (it == tables.grid.end()) continue;
          for (size_t t : it->second) {
            if (t <= s || dot(tables.normal[s], tables.normal[t]) > FACING ||
                std::fabs(dot(tables.normal[s], tables.centroid[t]) - tables.offset[s]) > FOLD_DISTANCE)
              continue;
            if (pointInTrianglePrism(tables, s, tables.centroid[t]) || pointInTrianglePrism(tables, t, tables.centroid[s]))
              return true;
          }
        }
  }
  return false;
}

bool hasFaceWithoutArea(const solid_c& solid) {
  const solidMesh_s m = solid.mesh();
  for (size_t t = 0; t + 2 < m.triVerts.size(); t += 3)
    if (faceWithoutArea(m.vertex(m.triVerts[t]), m.vertex(m.triVerts[t + 1]), m.vertex(m.triVerts[t + 2]))) return true;
  return false;
}

// The widths of the points' bounding box along x, y and z.
vec3d_s widths(const std::vector<vec3d_s>& points) {
  vec3d_s low = points.front(), high = points.front();
  for (const vec3d_s& p : points) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  return high - low;
}

// The corners of the current solid, or of all its parts.
std::vector<vec3d_s> currentCorners(const minkStepContext_s& context) {
  std::vector<vec3d_s> corners;
  auto add = [&](const solid_c& solid) {
    const solidMesh_s m = solid.mesh();
    for (size_t v = 0; v < m.vertexCount(); v++) corners.push_back(m.vertex(v));
  };
  if (context.parts)
    for (const solid_c& part : *context.parts) add(part);
  else
    add(*context.solid);
  return corners;
}

// Whether eroding a solid with these corners by the kernel scaled by the
// amount leaves nothing: the kernel is at least as wide as the solid along
// an axis, so no copy of it fits inside.
bool erosionEmpties(const std::vector<vec3d_s>& corners, const std::vector<vec3d_s>& kernel, double amount) {
  if (corners.empty() || kernel.empty()) return false;
  const vec3d_s k = amount * widths(kernel), s = widths(corners);
  return k.x >= s.x || k.y >= s.y || k.z >= s.z;
}

// The current solid after the boolean with the sweep. Parts are given when
// cells touch along an edge, so that their union is no solid; they come
// only with the first erosion. Each is eroded on its own and what is left
// is united in exact coordinates: rounded one by one, the parts' copies of
// a face they share would no longer meet.
solid_c stepped(const minkStepContext_s& context, const solid_c& swept, bool dilate) {
  if (!context.parts) return dilate ? *context.solid + swept : *context.solid - swept;
  std::vector<solid_c> left;
  for (const solid_c& part : *context.parts) left.push_back(part.unrounded() - swept);
  return solid_c::batchUnion(left).rounded();
}

// What one try of a step made.
struct attempt_s {
  solid_c result;
  bool usable = false;  // no refused boolean and no fold
  bool flawed = false;  // usable, but with a face too thin for the finished mesh
};

attempt_s attempt(const minkStepContext_s& context, const std::vector<vec3d_s>& kernel, bool dilate, double amount,
                  int i) {
  const solid_c swept = sweep(*context.planarFaces, turnedKernel(kernel, i, amount));
  const solid_c tried = stepped(context, swept, dilate).simplify(STEP_SIMPLIFY);
  // A refused boolean (hulls touching only along an edge) is retried like a fold.
  if (tried.status() != solid_c::NO_ERROR) return {};
  planarMesh_s record;
  extractPlanarFaces(tried, record);
  attempt_s a;
  a.result = rebuildManifold(record, tried);
  if (hasFold(a.result)) return {};
  if (context.lastStep) {
    a.result = finishedSolid(a.result);
    a.flawed = hasFaceWithoutArea(a.result);
    if (!a.flawed && !soundInFloats(a.result)) return {};
  }
  a.usable = true;
  return a;
}

// Tries 1 and on, several at once: they do not depend on each other, and
// the step keeps the first that a run one after another would keep. No
// try starts after one before it gave a sound result.
std::vector<attempt_s> laterAttempts(const minkStepContext_s& context, const std::vector<vec3d_s>& kernel,
                                     bool dilate, double amount) {
  std::vector<attempt_s> attempts(TRIES);
  std::atomic<int> next{1}, firstSound{TRIES};
  const unsigned threads = std::min<unsigned>(TRIES - 1, std::max(1u, std::thread::hardware_concurrency()));
  const std::exception_ptr failure = runParallel(
      threads,
      [&](unsigned, std::stop_token) {
        for (int i = next++; i < TRIES && i < firstSound; i = next++) {
          attempts[size_t(i)] = attempt(context, kernel, dilate, amount, i);
          if (!attempts[size_t(i)].usable || attempts[size_t(i)].flawed) continue;
          for (int seen = firstSound; i < seen && !firstSound.compare_exchange_weak(seen, i);) {}
        }
      },
      [&] { next = TRIES; });
  if (failure) std::rethrow_exception(failure);
  return attempts;
}

bool accept(minkStepContext_s& context, solid_c&& result) {
  extractPlanarFaces(result, *context.planarFaces);
  *context.solid = std::move(result);
  return true;
}

}  // namespace

bool stepMoves(double amount) { return amount >= FINAL_SIMPLIFY; }

solid_c finishedSolid(const solid_c& solid) {
  if (solid.isEmpty()) return solid;
  const solid_c simplified = solid.simplify(FINAL_SIMPLIFY);
  planarMesh_s faces;
  extractPlanarFaces(simplified, faces);
  return rebuildManifold(faces, simplified);
}

bool soundInFloats(const solid_c& solid) {
  if (solid.isEmpty()) return true;
  solidMesh_s m = solid.mesh();
  for (double& c : m.vertProperties) c = double(float(c));
  const solid_c rounded(m);
  return rounded.status() == solid_c::NO_ERROR && rounded.volume() > 0;
}

bool minkowskiStep(minkStepContext_s& context, const std::vector<vec3d_s>& kernel, bool dilate, double amount) {
  if (!stepMoves(amount)) return true;
  if (!dilate && erosionEmpties(currentCorners(context), kernel, amount)) return accept(context, solid_c());
  attempt_s first = attempt(context, kernel, dilate, amount, 0);
  if (first.usable && !first.flawed) return accept(context, std::move(first.result));
  std::vector<attempt_s> attempts = laterAttempts(context, kernel, dilate, amount);
  attempts[0] = std::move(first);
  for (attempt_s& a : attempts)
    if (a.usable && !a.flawed) return accept(context, std::move(a.result));
  // A result with a face too thin for the finished mesh is kept only when
  // no try gives one without.
  for (attempt_s& a : attempts)
    if (a.usable) return accept(context, std::move(a.result));
  *context.err = FOLD_MESSAGE;
  *context.solid = solid_c();
  return false;
}
