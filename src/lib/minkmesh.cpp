/*
 * Turns a voxel shape into a triangle mesh with a gap and bevels by shrinking and growing its
 * solid with point kernels. minkMesh::polyhedron gathers facet directions and planes from the
 * filled cells, builds the grid's kernel and joins the outer cell faces into one solid.
 * runBevelAndGapSteps runs the step sequence on that solid, and manifoldToPolyhedron copies the
 * result out, tagging triangles with bevel flag, cell and facet. Directions must be closed under
 * negation before the kernel and the tags use them. Failures travel up as false or null.
 */
#include "minkmesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "face.h"
#include "gridtype.h"
#include "minkstep.h"
#include "planarmesh.h"
#include "polyhedron.h"
#include "solid.h"
#include "unionfind.h"
#include "vec3d.h"
#include "vector3.h"
#include "voxel.h"

namespace {

// Cosine limit for merging directions: normals closer than about 0.08 degrees count as one.
const double SAME_DIRECTION = 0.999999;
const double NO_DIRECTION = 1e-12;
const double NO_PLANE = 1e-300;
const double UNION_SIMPLIFY = 1e-7;
// Looser than SAME_DIRECTION, about 0.8 degrees, because the normals compared with it come from
// triangles of the finished solid.
const double ON_FACET = 0.9999;
const double AT_GAP = 1e-6;
const double AXIS_TOLERANCE = 1e-6;
const double ANGLE_TOLERANCE = 1e-6;
const double PI = 3.14159265358979323846;
// Corner radius of a regular hexagon whose sides lie at distance 1 from the centre, 1 / cos(30
// degrees).
const double TWO_OVER_ROOT3 = 1.1547005383792515;
const double SIXTH_PI = 0.5235987755982988;
// Equals tan(22.5 degrees). With q set to it, the point (1, q, q) reaches as far along the
// diagonal of two axes as along one axis: (1 + q) / sqrt(2) = 1.
const double ROOT2_MINUS_1 = 0.41421356237309515;
const double ONE_PLUS_HALF_ROOT2 = 1.7071067811865475;

const char* const CELL_FACES_OPEN = "the shape's cell faces do not close up into a solid";
const char* const EMPTY_AFTER_TWICE_BEVEL =
    "nothing is left of the shape after the bevel step (twice the bevel too large for its cells)";
const char* const EMPTY_AFTER_BEVEL = "nothing is left of the shape after the bevel step (bevel too large for its cells)";
const char* const EMPTY_AFTER_GAP_AND_BEVEL =
    "nothing is left of the shape after the gap step (gap + bevel too large for its cells)";
const char* const EMPTY_AFTER_GAP = "nothing is left of the shape after the gap step";

using Points = std::vector<vec3d_s>;

// Outward plane of one cell face: facet is the face number, and points p on the plane satisfy
// dot(normal, p) = offset.
struct facetPlane_s {
  int32_t facet;
  vec3d_s normal;
  double offset;
};

struct cellFacets_s {
  int32_t cell;
  std::vector<facetPlane_s> planes;
};

// Point sets of unit size, used with a step's amount. In the cube kernel each set reaches exactly
// 1 along the coordinate axes, and in the prism kernel 1 along the prism axis and along side
// normals 60 degrees apart. Shrinking and growing by equal amounts therefore cancel on large
// facets facing those ways.
struct minkKernel_s {
  Points boxPoints;
  Points roundPoints;
  Points axisPoints;
  double bevelScale = 0;
  double chamferScale = 0;
  bool isPrism = false;
};

// What the cells are made of, for a union that is no solid of its own
// because cells touch only along an edge or at a point.
struct cellPieces_s {
  std::vector<Points> cellCorners;
  std::vector<Points> outerFaces;  // corners counter-clockwise seen from outside
};

struct cellUnion_s {
  solid_c solid;
  cellPieces_s pieces;
};

// Corners are numbered per cell, so cells that merely touch keep separate vertices. parent is a
// union-find forest joining the copies across shared faces. output maps a root to its number in
// the mesh, or holds the largest uint64_t while it has none.
struct vertexTable_s {
  std::map<std::tuple<uint32_t, float, float, float>, uint64_t> number;
  Points positions;
  std::vector<uint64_t> parent;
  std::vector<std::vector<uint64_t>> polygons;
  std::vector<uint64_t> output;
};

// kernel points into the minkKernel_s given to stepSequence, which must outlive the step.
struct step_s {
  const Points* kernel;
  bool dilate;
  double amount;
};

// The step sequence of one run and the messages of its two emptiness tests.
struct sequence_s {
  std::vector<step_s> steps;
  const char* emptyAfterFirst;
  const char* emptyAtEnd;
};

vec3d_s widened(const std::vector<float>& corners, size_t i) {
  return {corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]};
}

bool filled(const voxel_c& shape, int x, int y, int z) {
  return shape.validCoordinate(x, y, z) && shape.getState(x, y, z) == voxel_c::FILLED;
}

bool insideBox(const voxel_c& shape, int x, int y, int z) {
  return x >= 0 && y >= 0 && z >= 0 && unsigned(x) < shape.getX() && unsigned(y) < shape.getY() &&
         unsigned(z) < shape.getZ();
}

// Calls visit(x, y, z) for every filled cell, z outermost.
template <class F>
void forEachFilledCell(const voxel_c& shape, F visit) {
  for (unsigned z = 0; z < shape.getZ(); z++)
    for (unsigned y = 0; y < shape.getY(); y++)
      for (unsigned x = 0; x < shape.getX(); x++)
        if (filled(shape, int(x), int(y), int(z))) visit(int(x), int(y), int(z));
}

// Calls visit(n, corners, nx, ny, nz) for every face of the cell.
template <class F>
void forEachFace(const voxel_c& shape, int x, int y, int z, F visit) {
  int nx, ny, nz;
  // Face numbers run from 0 until getNeighbor refuses one, and the same n selects the face's
  // corners.
  for (int n = 0; shape.getNeighbor(n, 0, x, y, z, &nx, &ny, &nz); n++) {
    std::vector<float> corners;
    shape.getConnectionFace(x, y, z, n, 0, 0, corners);
    visit(n, corners, nx, ny, nz);
  }
}

// Drops near duplicates; opposite directions have a dot product of -1 and stay separate entries.
void addDirection(Points& directions, const vec3d_s& d) {
  for (const vec3d_s& known : directions)
    if (dot(known, d) > SAME_DIRECTION) return;
  directions.push_back(d);
}

// Each normal comes from the face's first three corners, with whatever sign their winding gives.
// closeUnderNegation later makes that sign irrelevant.
void directionPass(const voxel_c& shape, int x, int y, int z, Points& directions) {
  forEachFace(shape, x, y, z, [&](int, const std::vector<float>& c, int, int, int) {
    if (c.size() < 9) return;
    const vec3d_s p0 = widened(c, 0);
    const vec3d_s normal = cross(widened(c, 1) - p0, widened(c, 2) - p0);
    const double len = length(normal);
    if (len < NO_DIRECTION) return;
    addDirection(directions, (1 / len) * normal);
  });
}

// Each face normal is the sum of cross products of successive corners, turned to point away from
// the mean of the cell's face corners. This relies on the mean lying inside the cell. cellOf and
// facetOf need the outward sign, because they measure how far a point lies behind the planes.
cellFacets_s planePass(const voxel_c& shape, int x, int y, int z) {
  std::vector<std::pair<int, Points>> faces;
  vec3d_s sum{0, 0, 0};
  size_t count = 0;
  forEachFace(shape, x, y, z, [&](int n, const std::vector<float>& c, int, int, int) {
    Points corners;
    for (size_t i = 0; i < c.size() / 3; i++) {
      corners.push_back(widened(c, i));
      sum = sum + corners.back();
      count++;
    }
    faces.emplace_back(n, std::move(corners));
  });
  cellFacets_s cell{int32_t(shape.getIndex(x, y, z)), {}};
  const vec3d_s centre = (1.0 / double(count)) * sum;
  for (const auto& [n, corners] : faces) {
    if (corners.size() < 3) continue;
    vec3d_s normal{0, 0, 0};
    for (size_t i = 0; i < corners.size(); i++) normal = normal + cross(corners[i], corners[(i + 1) % corners.size()]);
    const double len = length(normal);
    if (len < NO_PLANE) continue;
    normal = (1 / len) * normal;
    if (dot(normal, corners[0] - centre) < 0) normal = -1.0 * normal;
    cell.planes.push_back({n, normal, dot(normal, corners[0])});
  }
  return cell;
}

void closeUnderNegation(Points& directions) {
  // The bound is fixed before the loop because addDirection appends to the same list.
  const size_t before = directions.size();
  for (size_t i = 0; i < before; i++) addDirection(directions, -1.0 * directions[i]);
}

// Wraps the difference into -PI to PI, so the angles PI and -PI, which atan2 can both return for
// one direction, are at distance 0.
double angleDistance(double a, double b) { return std::fabs(std::remainder(a - b, 2 * PI)); }

// Picks the first coordinate axis to which every direction is parallel or perpendicular, then
// collects the angles of the perpendicular ones. The three side normals of a triangular prism
// become six with their opposites; any other count fails. out is written only after both tests
// have passed.
bool buildPrismKernel(const Points& directions, minkKernel_s& out, std::string& err) {
  auto component = [](const vec3d_s& d, int i) { return i == 0 ? d.x : i == 1 ? d.y : d.z; };
  int axis = -1;
  for (int a = 0; a < 3 && axis < 0; a++) {
    bool fits = true;
    for (const vec3d_s& d : directions) {
      const double c = std::fabs(component(d, a));
      fits = fits && (c <= AXIS_TOLERANCE || std::fabs(c - 1) <= AXIS_TOLERANCE);
    }
    if (fits) axis = a;
  }
  if (axis < 0) {
    err = "prism grid: no prism axis among the facet normals";
    return false;
  }
  std::vector<double> angles;
  auto addAngle = [&](double a) {
    for (double known : angles)
      if (angleDistance(known, a) < ANGLE_TOLERANCE) return;
    angles.push_back(a);
  };
  for (const vec3d_s& d : directions) {
    if (std::fabs(component(d, axis)) > AXIS_TOLERANCE) continue;
    // The two other axes are taken in cyclic order, the same order in which corner writes them
    // back.
    const double u = component(d, (axis + 1) % 3), v = component(d, (axis + 2) % 3);
    addAngle(std::atan2(-v, -u));
    addAngle(std::atan2(v, u));
  }
  if (angles.size() != 6) {
    err = "prism grid: expected 6 in-plane facet directions";
    return false;
  }
  std::sort(angles.begin(), angles.end());
  // Puts a corner 30 degrees past a side normal. With normals 60 degrees apart that is halfway to
  // the next one, and the reach along both is 2 / sqrt(3) * cos(30 degrees) = 1.
  auto corner = [&](double theta, double height) {
    double p[3];
    p[axis] = height;
    p[(axis + 1) % 3] = std::cos(theta + SIXTH_PI) * TWO_OVER_ROOT3;
    p[(axis + 2) % 3] = std::sin(theta + SIXTH_PI) * TWO_OVER_ROOT3;
    return vec3d_s{p[0], p[1], p[2]};
  };
  out = minkKernel_s{};
  for (double height : {-1.0, 1.0})
    for (double theta : angles) out.boxPoints.push_back(corner(theta, height));
  // Six corners at height 0 and two tips on the axis form a double pyramid, whose sloping sides
  // replace the upright ones of the box kernel.
  for (double theta : angles) out.roundPoints.push_back(corner(theta, 0));
  for (double height : {-1.0, 1.0}) {
    double p[3] = {0, 0, 0};
    p[axis] = height;
    out.roundPoints.push_back({p[0], p[1], p[2]});
  }
  out.axisPoints = out.roundPoints;
  out.bevelScale = 1;
  out.chamferScale = 1;
  out.isPrism = true;
  return true;
}

vec3d_s onAxes(int i, double a, double b, double c) {
  double p[3];
  p[i] = a;
  p[(i + 1) % 3] = b;
  p[(i + 2) % 3] = c;
  return {p[0], p[1], p[2]};
}

// The box set holds the 8 corners of a cube, the round set 3 * 2 * 4 = 24 points such as (1, q,
// q), and the axis set the 6 tips of an octahedron.
minkKernel_s buildCubeKernel() {
  minkKernel_s k;
  for (double x : {-1.0, 1.0})
    for (double y : {-1.0, 1.0})
      for (double z : {-1.0, 1.0}) k.boxPoints.push_back({x, y, z});
  const double q = ROOT2_MINUS_1;
  for (int i = 0; i < 3; i++)
    for (double a : {-1.0, 1.0})
      for (double b : {-q, q})
        for (double c : {-q, q}) k.roundPoints.push_back(onAxes(i, a, b, c));
  for (int i = 0; i < 3; i++)
    for (double a : {-1.0, 1.0}) k.axisPoints.push_back(onAxes(i, a, 0, 0));
  k.bevelScale = ONE_PLUS_HALF_ROOT2;
  k.chamferScale = 1;
  k.isPrism = false;
  return k;
}

// Positions match by exact float values, so a corner met on several faces of one cell gets one
// number. p may refer into table.positions itself, which push_back allows. parent takes the new
// number before positions grows, which makes the new vertex its own root.
uint64_t cellVertexIndex(vertexTable_s& table, int cell, const vec3d_s& p) {
  const auto key = std::make_tuple(uint32_t(cell), float(p.x), float(p.y), float(p.z));
  auto [it, added] = table.number.emplace(key, table.positions.size());
  if (added) {
    table.parent.push_back(table.positions.size());
    table.positions.push_back(p);
  }
  return it->second;
}

// Numbers are given out on first use, so corners used by no outer face stay out of the mesh. All
// joined copies take the position stored at their root.
uint64_t compactVertexIds(vertexTable_s& table, uint64_t v, solidMesh_s& mesh) {
  const uint64_t root = findRoot(table.parent, v);
  if (table.output[root] == std::numeric_limits<uint64_t>::max()) {
    table.output[root] = mesh.vertProperties.size() / 3;
    const vec3d_s& p = table.positions[root];
    mesh.vertProperties.insert(mesh.vertProperties.end(), {p.x, p.y, p.z});
  }
  return table.output[root];
}

// One cell's faces into the table: outer faces become polygons, the
// corners of a face shared with a filled neighbour join the neighbour's.
void addCellFaces(const voxel_c& shape, int x, int y, int z, vertexTable_s& table, cellPieces_s& pieces) {
  const int cell = int(shape.getIndex(x, y, z));
  pieces.cellCorners.emplace_back();
  forEachFace(shape, x, y, z, [&](int, const std::vector<float>& c, int nx, int ny, int nz) {
    if (c.size() < 9) return;
    std::vector<uint64_t> polygon;
    Points corners;
    for (size_t i = 0; i < c.size() / 3; i++) {
      corners.push_back(widened(c, i));
      polygon.push_back(cellVertexIndex(table, cell, corners.back()));
    }
    pieces.cellCorners.back().insert(pieces.cellCorners.back().end(), corners.begin(), corners.end());
    if (insideBox(shape, nx, ny, nz) && filled(shape, nx, ny, nz)) {
      const int neighbour = int(shape.getIndex(nx, ny, nz));
      // The join works only if both cells report identical floats for the shared corners. The
      // lookup creates the neighbour's vertex when that cell has not been visited yet.
      for (uint64_t h : polygon) {
        const uint64_t other = cellVertexIndex(table, neighbour, table.positions[h]);
        const uint64_t rh = findRoot(table.parent, h), ro = findRoot(table.parent, other);
        table.parent[rh] = ro;
      }
      return;
    }
    table.polygons.push_back(std::move(polygon));
    pieces.outerFaces.push_back(std::move(corners));
  });
}

// The solid of the outer cell faces; a solid with a status other than
// NO_ERROR when they do not bound one.
cellUnion_s buildCellUnion(const voxel_c& shape) {
  vertexTable_s table;
  cellUnion_s result;
  forEachFilledCell(shape, [&](int x, int y, int z) { addCellFaces(shape, x, y, z, table, result.pieces); });
  // Done after the loop over the cells, because later cells still add vertices and joins that
  // change the roots.
  table.output.assign(table.positions.size(), std::numeric_limits<uint64_t>::max());
  solidMesh_s mesh;
  // Splits each polygon into a fan from its first corner: corners 0 1 2 3 give the triangles 0 1 2
  // and 0 2 3.
  for (const auto& polygon : table.polygons)
    for (size_t i = 2; i < polygon.size(); i++)
      for (uint64_t v : {polygon[0], polygon[i - 1], polygon[i]})
        mesh.triVerts.push_back(compactVertexIds(table, v, mesh));
  result.solid = solid_c(mesh);
  // A negative volume means that the faces wind inwards; swapping two corners of every triangle
  // turns them round.
  if (result.solid.status() == solid_c::NO_ERROR && result.solid.volume() < 0) {
    for (size_t t = 0; t < mesh.triVerts.size(); t += 3) std::swap(mesh.triVerts[t + 1], mesh.triVerts[t + 2]);
    result.solid = solid_c(mesh);
  }
  return result;
}

// Where the kernels reach 1, the amounts add up to a net shift inwards by the gap. For a prism
// with interior chamfers, bevel 1 and gap 0.25 give -2 + 2 - 1 + 0.75 = -0.25. With a gap above
// the bevel the last step shrinks by the difference instead. The steps point into k, so k must
// outlive the result.
sequence_s stepSequence(const minkKernel_s& k, bool interiorChamfers, double gap, double bevel) {
  const double b = bevel, g = gap;
  if (k.isPrism && interiorChamfers)
    return {{{&k.boxPoints, false, 2 * b},
             {&k.roundPoints, true, 2 * b},
             {&k.roundPoints, false, b},
             {&k.boxPoints, b > g, std::fabs(b - g)}},
            EMPTY_AFTER_TWICE_BEVEL,
            EMPTY_AFTER_GAP};
  if (k.isPrism) return {{{&k.boxPoints, false, g + b}, {&k.roundPoints, true, b}}, EMPTY_AFTER_GAP_AND_BEVEL, nullptr};
  if (interiorChamfers) {
    const double c = b * k.chamferScale;
    return {{{&k.boxPoints, false, 2 * c},
             {&k.axisPoints, true, 2 * c},
             {&k.axisPoints, false, c},
             {&k.boxPoints, true, c},
             {&k.roundPoints, false, g}},
            EMPTY_AFTER_TWICE_BEVEL,
            EMPTY_AFTER_GAP};
  }
  // With bevel 1 and gap 0.5, c is 1.7071: the box kernel takes away 1.7071 and the round one
  // returns 1.2071, which leaves 0.5 along the axes.
  const double c = b * k.bevelScale;
  return {{{&k.boxPoints, false, c}, {&k.roundPoints, c > g, std::fabs(c - g)}}, EMPTY_AFTER_BEVEL, EMPTY_AFTER_GAP};
}

// The first erosion of a union whose cells touch along an edge or at a
// point, which is no solid of its own: the swept outer faces are taken
// from every cell apart, and the union of what is left is one solid, since
// the sweep takes the places where cells touch.
bool erosionOfTouchingCells(const cellPieces_s& pieces, const step_s& step, minkStepContext_s& context) {
  std::vector<solid_c> cells;
  // Each cell enters as the convex hull of its own corners.
  for (const Points& corners : pieces.cellCorners) cells.push_back(solid_c::hull(corners));
  *context.solid = solid_c();
  *context.planarFaces = planarMesh_s{};
  context.planarFaces->faces = pieces.outerFaces;
  context.parts = &cells;
  const bool stepped = minkowskiStep(context, *step.kernel, false, step.amount);
  // cells is local, so the pointer is cleared before it could dangle in the later steps.
  context.parts = nullptr;
  return stepped;
}

bool touchingCells(const solid_c& s) {
  return s.status() == solid_c::SELF_INTERSECTING || s.status() == solid_c::NOT_MANIFOLD;
}

bool runBevelAndGapSteps(const cellUnion_s& cellUnion, const minkKernel_s& kernel, bool interiorChamfers,
                         solid_c& out, std::string& err, double gap, double bevel) {
  const sequence_s sequence = stepSequence(kernel, interiorChamfers, gap, bevel);
  const std::vector<step_s>& steps = sequence.steps;
  solid_c current;
  planarMesh_s faces;
  minkStepContext_s context{&current, &faces, &err};
  // The value steps.size() means that no step needs the treatment for touching cells.
  size_t touchingStep = steps.size();
  auto moves = [](const step_s& s) { return stepMoves(s.amount); };
  if (cellUnion.solid.status() == solid_c::NO_ERROR) {
    // The faces are extracted again after the rebuild, because the steps receive current and faces
    // as a pair that must describe the same solid.
    extractPlanarFaces(cellUnion.solid, faces);
    current = rebuildManifold(faces, cellUnion.solid).simplify(UNION_SIMPLIFY);
    extractPlanarFaces(current, faces);
  } else {
    // The first moving step has to be an erosion, since only that parts the cells. With bevel 0
    // and a positive gap on a tetra grid without interior chamfers, step 0 has amount 0 and step
    // 1, the erosion by the gap, is chosen.
    touchingStep = size_t(std::find_if(steps.begin(), steps.end(), moves) - steps.begin());
    if (!touchingCells(cellUnion.solid) || touchingStep == steps.size() || steps[touchingStep].dilate) {
      err = CELL_FACES_OPEN;
      return false;
    }
  }
  // Steps before the first erosion of touching cells move nothing, so they are not run.
  const auto lastMoving = std::find_if(steps.rbegin(), steps.rend(), moves);
  for (size_t i = (touchingStep < steps.size() ? touchingStep : 0); i < steps.size(); i++) {
    const step_s& s = steps[i];
    // Compares addresses, not values, because two steps may hold the same numbers.
    context.lastStep = lastMoving != steps.rend() && &s == &*lastMoving;
    if (!(i == touchingStep ? erosionOfTouchingCells(cellUnion.pieces, s, context)
                       : minkowskiStep(context, *s.kernel, s.dilate, s.amount)))
      return false;
    // A null message switches the test off. Middle steps have none, and neither has the end of the
    // prism sequence without interior chamfers.
    const char* emptied = i == 0 ? sequence.emptyAfterFirst : i + 1 == steps.size() ? sequence.emptyAtEnd : nullptr;
    if (emptied && current.isEmpty()) {
      err = emptied;
      return false;
    }
  }
  // The last moving step finished its result and checked it in floats;
  // without one, the union is finished and checked here.
  const bool finished = lastMoving != steps.rend();
  if (!finished) current = finishedSolid(current);
  if (current.status() != solid_c::NO_ERROR || (!finished && !soundInFloats(current))) {
    err = "the Minkowski construction produced an invalid solid";
    return false;
  }
  out = current;
  return true;
}

// The filled cell whose planes the point lies deepest behind.
const cellFacets_s& cellOf(const std::vector<cellFacets_s>& cells, const vec3d_s& p) {
  // A cell's value is the greatest signed distance of p over its planes, negative inside. Of two
  // cells with -0.2 and 0.3 the first wins. cells must not be empty.
  const cellFacets_s* best = &cells.front();
  double least = 1e300;
  for (const cellFacets_s& cell : cells) {
    double greatest = -1e300;
    for (const facetPlane_s& plane : cell.planes) greatest = std::max(greatest, dot(plane.normal, p) - plane.offset);
    if (greatest < least) {
      least = greatest;
      best = &cell;
    }
  }
  return *best;
}

// Looks for a face with the triangle's direction whose plane lies the gap outside the centroid.
// With offset 1 and gap 0.1, a centroid at 0.9 along the normal gives 0.1 - 1 + 0.9 = 0 and
// matches. The last match wins, and -1 means none.
int32_t facetOf(const cellFacets_s& cell, const vec3d_s& normal, const vec3d_s& centroid, double gap) {
  int32_t facet = -1;
  for (const facetPlane_s& plane : cell.planes)
    if (dot(plane.normal, normal) > ON_FACET && std::fabs(gap - plane.offset + dot(plane.normal, centroid)) < AT_GAP)
      facet = plane.facet;
  return facet;
}

bool manifoldToPolyhedron(Polyhedron& mesh, const solid_c& solid, const Points& directions,
                          const std::vector<cellFacets_s>& cells, std::string& err, double gap) {
  const solidMesh_s m = solid.mesh();
  // positions keeps the doubles for the area and normal computations, while the polyhedron
  // receives floats; index translates the solid's vertex numbers into the polyhedron's.
  Points positions;
  std::vector<int> index;
  for (size_t v = 0; v < m.vertexCount(); v++) {
    positions.push_back(m.vertex(v));
    index.push_back(mesh.addVertex(Vector3Df(float(positions.back().x), float(positions.back().y),
                                             float(positions.back().z)))
                        ->index());
  }
  for (size_t t = 0; t + 2 < m.triVerts.size(); t += 3) {
    const uint64_t a = m.triVerts[t], b = m.triVerts[t + 1], c = m.triVerts[t + 2];
    const vec3d_s &p0 = positions[a], &p1 = positions[b], &p2 = positions[c];
    // Tested before the normal is formed, which divides by the length of the cross product.
    if (faceWithoutArea(p0, p1, p2)) {
      err = "the Minkowski construction left a face without area";
      return false;
    }
    const vec3d_s across = cross(p1 - p0, p2 - p0);
    const vec3d_s normal = (1 / length(across)) * across;
    // A triangle counts as a bevel only when its normal is more than about 0.8 degrees off every
    // facet direction and its opposite.
    const bool bevel = std::none_of(directions.begin(), directions.end(),
                                    [&](const vec3d_s& d) { return dot(d, normal) > ON_FACET; });
    const vec3d_s centroid = (1.0 / 3) * (p0 + p1 + p2);
    const cellFacets_s& cell = cellOf(cells, centroid);
    Face* face = mesh.addFace(index[a], index[b], index[c]);
    face->flags = bevel ? FACE_BEVEL : 0;
    face->cell = cell.cell;
    face->facet = facetOf(cell, normal, centroid, gap);
  }
  return true;
}

}  // namespace

bool minkMesh::handles(const voxel_c& shape) {
  const uint32_t type = shape.getGridType()->getType();
  return type == gridType_c::GRID_PRISMS || type == gridType_c::GRID_TETRA_24 || type == gridType_c::GRID_TETRA_5;
}

// The caller owns the returned mesh. Null means that none was built; err then holds the reason,
// except for an empty union, which leaves err as it was.
Polyhedron* minkMesh::polyhedron(const voxel_c& shape, double gap, double bevel, bool interiorChamfers,
                                 std::string& err) {
  if (!handles(shape)) {
    err = "grid not handled by the Minkowski mesher";
    return nullptr;
  }
  Points directions;
  std::vector<cellFacets_s> cells;
  forEachFilledCell(shape, [&](int x, int y, int z) {
    directionPass(shape, x, y, z, directions);
    cells.push_back(planePass(shape, x, y, z));
  });
  if (cells.empty()) {
    err = "the shape has no voxels";
    return nullptr;
  }
  // Needs the directions of all cells, and must precede both the kernel and the bevel tags.
  closeUnderNegation(directions);
  minkKernel_s kernel;
  if (shape.getGridType()->getType() == gridType_c::GRID_PRISMS) {
    if (!buildPrismKernel(directions, kernel, err)) return nullptr;
  } else {
    kernel = buildCubeKernel();
  }
  const cellUnion_s cellUnion = buildCellUnion(shape);
  if (cellUnion.solid.status() == solid_c::NO_ERROR && cellUnion.solid.isEmpty()) return nullptr;
  if (cellUnion.solid.status() != solid_c::NO_ERROR && !touchingCells(cellUnion.solid)) {
    err = CELL_FACES_OPEN;
    return nullptr;
  }
  solid_c result;
  if (!runBevelAndGapSteps(cellUnion, kernel, interiorChamfers, result, err, gap, bevel)) return nullptr;
  // The unique_ptr frees a partly filled mesh if the conversion fails.
  auto mesh = std::make_unique<Polyhedron>();
  if (!manifoldToPolyhedron(*mesh, result, directions, cells, err, gap)) return nullptr;
  mesh->finalize();
  return mesh.release();
}
