#ifndef ZARVIX_STL_2_H
#define ZARVIX_STL_2_H

#include "stl.h"

// The exporter of the sphere grid: spheres of a radius given in output
// units, joined by necks with a fillet, optionally hollow with drain holes.
class stlExporter_2_c : public stlExporter_c {
public:
  // The deepest subdivision getMesh accepts: one sphere then takes about
  // 475,000 triangles and 200 MB, each level more four times that.
  static constexpr int MAX_RECURSIONS = 6;

  unsigned int numParameters() const override;
  const char* getParameterName(unsigned int index) const override;
  const char* getParameterTooltip(unsigned int index) const override;
  parameterType getParameterType(unsigned int index) const override;
  double getParameter(unsigned int index) const override;
  void setParameter(unsigned int index, double value) override;
  Polyhedron* getMesh(const voxel_c& shape) const override;

private:
  void checkParameters(const voxel_c& shape) const;
  // The subdivisions of checked parameters: recursions below 0 are none.
  int levels() const;
  // The largest surface radius of a cavity that stays clear of the outer
  // surface's faces.
  double thickestCavity() const;

  double sphereRadius = 10;
  double offset = 0;
  double curvatureRadius = 1;
  double connectionRadius = 0.75;
  double recursions = 2;
  double innerRadius = 0;
  double holeDiameter = 0;
  bool squareHole = false;

  // The double parameters by index; the last parameter is squareHole.
  static constexpr double stlExporter_2_c::*FIELDS[7] = {
      &stlExporter_2_c::sphereRadius, &stlExporter_2_c::connectionRadius, &stlExporter_2_c::curvatureRadius,
      &stlExporter_2_c::offset,       &stlExporter_2_c::recursions,       &stlExporter_2_c::innerRadius,
      &stlExporter_2_c::holeDiameter,
  };
};

#endif
