/*
 * Exports a shape of the sphere grid by checking the parameters and handing them to the mesher of
 * voxel_2_c. getMesh must run checkParameters first, since the cast, the recursion count and the
 * radii it passes on all depend on those checks. levels and thickestCavity derive values from the
 * parameters, and the level count that bounds the cavity is also the one given to the mesher. An
 * empty mesh for a shape that has spheres becomes an exception.
 */
#include "stl_2.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "polyhedron.h"
#include "voxel_2.h"

namespace {

constexpr unsigned int NUM_PARAMETERS = 8;
// The accessors test for this index before they use FIELDS, because the flag is a bool and not one
// of the doubles.
constexpr unsigned int SQUARE_HOLE = 7;

const stlExporter_c::parameterInfo_s PARAMETERS[NUM_PARAMETERS] = {
    {"Sphere radius", " Base Radius of the spheres, defines how far apart they are ", stlExporter_c::PARAM_DOUBLE},
    {"Connection radius",
     " Radius of the connection cylinder between the spheres, 1 is the maximum, 0 means no connection ",
     stlExporter_c::PARAM_DOUBLE},
    {"Curvature radius",
     " Define the radius of the curve that creates the transition between sphere surface and connection cylinder "
     "1 is maximum ",
     stlExporter_c::PARAM_DOUBLE},
    {"Offset",
     " The radius of the outer surface of the sphere is decreased by this value to make the spheres a bit smaller ",
     stlExporter_c::PARAM_DOUBLE},
    {"Recursions",
     " How many levels of recursion, a value of 3 or 4 is enough, be careful with bigger values as it will take "
     "ages to generate ",
     stlExporter_c::PARAM_INT},
    {"Inner radius", " The radius of the void inside the sphere, must be smaller than the sphere radius ",
     stlExporter_c::PARAM_DOUBLE},
    {"Hole diameter", " The radius of the holes inside the sphere wall that connect inside and outside ",
     stlExporter_c::PARAM_DOUBLE},
    {"Square Hole", " When tagged the holes will be square, otherwise round ", stlExporter_c::PARAM_BOOL},
};

// The refusal text in checkParameters spells out the 6, so a new bound needs a new text as well.
static_assert(stlExporter_2_c::MAX_RECURSIONS == 6, "the recursions text names the bound");

// Whether the mesher makes a sphere for any cell of the shape.
bool hasSpheres(const voxel_c& shape) {
  // Cells of the box that are not valid coordinates of the grid are passed over, whatever their
  // state.
  for (unsigned z = 0; z < shape.getZ(); z++)
    for (unsigned y = 0; y < shape.getY(); y++)
      for (unsigned x = 0; x < shape.getX(); x++)
        if (shape.validCoordinate(int(x), int(y), int(z)) && shape.getState(x, y, z) != voxel_c::EMPTY) return true;
  return false;
}

// Whether two of the shape's spheres are neighbours.
bool hasNeighbouringSpheres(const voxel_c& shape) {
  for (unsigned z = 0; z < shape.getZ(); z++)
    for (unsigned y = 0; y < shape.getY(); y++)
      for (unsigned x = 0; x < shape.getX(); x++) {
        if (!shape.validCoordinate(int(x), int(y), int(z)) || shape.getState(x, y, z) == voxel_c::EMPTY) continue;
        int n[3];
        // getNeighbor returns false once i runs past the last neighbour, which ends the loop. One
        // filled neighbour settles the answer.
        for (unsigned i = 0; shape.getNeighbor(i, 0, int(x), int(y), int(z), &n[0], &n[1], &n[2]); i++)
          if (!shape.isEmpty2(n[0], n[1], n[2]) && shape.validCoordinate(n[0], n[1], n[2])) return true;
      }
  return false;
}

}  // namespace

unsigned int stlExporter_2_c::numParameters() const { return NUM_PARAMETERS; }

const char* stlExporter_2_c::getParameterName(unsigned int index) const {
  return index < NUM_PARAMETERS ? PARAMETERS[index].name : nullptr;
}

const char* stlExporter_2_c::getParameterTooltip(unsigned int index) const {
  return index < NUM_PARAMETERS ? PARAMETERS[index].tooltip : "";
}

stlExporter_c::parameterType stlExporter_2_c::getParameterType(unsigned int index) const {
  return index < NUM_PARAMETERS ? PARAMETERS[index].type : parameterType(0);
}

double stlExporter_2_c::getParameter(unsigned int index) const {
  if (index == SQUARE_HOLE) return squareHole ? 1 : 0;
  return index < NUM_PARAMETERS ? this->*FIELDS[index] : 0;
}

void stlExporter_2_c::setParameter(unsigned int index, double value) {
  if (index == SQUARE_HOLE)
    squareHole = value != 0;
  else if (index < NUM_PARAMETERS)
    this->*FIELDS[index] = value;
}

void stlExporter_2_c::checkParameters(const voxel_c& shape) const {
  refuseIf(shape.countState(voxel_c::VARIABLE) > 0, "Shapes with variable voxels cannot be exported");
  refuseIf(sphereRadius < 1e-5, "Sphere size too small");
  refuseIf(offset < 0, "Offset cannot be negative");
  refuseIf(curvatureRadius < 0, "Curvature radius cannot be negative");
  refuseIf(offset >= sphereRadius, "Offset must be smaller than sphere radius");
  refuseIf(curvatureRadius > 1, "The curvature radius is relative and must be between 0 and 1");
  refuseIf(connectionRadius < 0 || connectionRadius > 1,
           "The connection radius is relative and must be between 0 and 1");
  refuseIf(innerRadius < 0 || innerRadius >= sphereRadius,
           "The inner radius cannot be negative and must be less than the sphere radius");
  // The factor lies slightly above 1/3 so that a hole of exactly a third is not refused through
  // rounding: radius 10 allows up to 3.33334.
  refuseIf(holeDiameter < 0 || holeDiameter > 0.333334 * sphereRadius,
           "The hole diameter cannot be negative or greater than 1/3 of the sphere radius");
  // getMesh casts statically to voxel_2_c, so the type is tested here.
  if (!dynamic_cast<const voxel_2_c*>(&shape)) zx_te("v2", std::source_location::current());
  // This covers only the PARAM_DOUBLE rows. The recursions are a PARAM_INT and get their own test
  // next, negated so that NaN is refused too; 6.9 passes, since levels truncates it to 6.
  requireFiniteParameters();
  // Below 0 is no subdivision; above the bound a mesh would not fit in memory.
  refuseIf(!(recursions < MAX_RECURSIONS + 1), "Recursions must be a number of at most 6");
  // Below a thousandth of the radius a surface's corners come too close for
  // floats to tell apart.
  refuseIf(sphereRadius - offset < 0.001 * sphereRadius, "The offset must leave at least 1/1000 of the sphere radius");
  // An inner radius of 0 means solid spheres and skips the test. With sphere radius 10 and offset
  // 0.1, an inner radius of 0.105 leaves a cavity of 0.005, below the required 0.01, and is
  // refused.
  refuseIf(innerRadius > 0 && innerRadius - offset < 0.001 * sphereRadius,
           "The inner radius must exceed the offset by at least 1/1000 of the sphere radius, or be 0 for solid "
           "spheres");
  // The offset is added back in the message because the user enters the inner radius before the
  // offset is taken off.
  if (innerRadius > 0 && innerRadius - offset >= thickestCavity())
    throw stlException_c("The wall is too thin for this many recursions: make the inner radius less than " +
                         std::to_string(thickestCavity() + offset) + " or raise the recursions");
  // The neighbour search walks the whole shape in the worst case, so it stands last and runs only
  // when the connection and the offset are both close to nothing.
  refuseIf(connectionRadius <= 1e-6 && offset < 1e-5 * sphereRadius && hasNeighbouringSpheres(shape),
           "Spheres without connection touch their neighbours: give an offset of at least 1/100000 of the sphere "
           "radius, or a connection radius");
}

// Negative values become 0 and fractions are cut off. Converting NaN or a huge double to int is
// undefined, so this may be called only after the recursions have been bounded.
int stlExporter_2_c::levels() const { return int(std::max(recursions, 0.0)); }

// With sphere radius 10 and offset 0, level 0 gives 10 * cos(30 degrees), about 8.66, and level 3
// gives 10 * cos(3.75 degrees), about 9.98. More recursions therefore allow a thinner wall.
double stlExporter_2_c::thickestCavity() const {
  // The outer surface's flat faces cut into its sphere by at most what a
  // chord of 30 degrees, halved at each level, does.
  return (sphereRadius - offset) * std::cos(std::numbers::pi / 6 / double(1 << levels()));
}

Polyhedron* stlExporter_2_c::getMesh(const voxel_c& shape) const {
  checkParameters(shape);
  const voxel_2_c& spheres = static_cast<const voxel_2_c&>(shape);
  // The sign of the last argument carries the hole's form: negative for square, positive for
  // round.
  std::unique_ptr<Polyhedron> mesh(spheres.getMesh(float(sphereRadius), float(connectionRadius), float(curvatureRadius),
                                                   float(offset), levels(), float(innerRadius),
                                                   float(squareHole ? -holeDiameter : holeDiameter)));
  // An empty mesh is a proper result for a shape without spheres, so hasSpheres tells that case
  // from a failed one. The unique_ptr still owns the mesh if this throws.
  refuseIf(mesh->numFaces() == 0 && hasSpheres(shape),
           "No closed mesh for these values: details come too close for float corners; change the sphere radius, "
           "recursions, offset, inner radius or hole diameter");
  return mesh.release();
}
