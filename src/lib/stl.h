#ifndef ZARVIX_STL_H
#define ZARVIX_STL_H

#include <string>

class Polyhedron;
class voxel_c;

// Why an exporter refused a shape or its parameters, in words for the user.
// It has no standard base class: catch it by type.
class stlException_c {
public:
  explicit stlException_c(std::string message) : message(std::move(message)) {}

  std::string message;
};

// Turns a shape into a printable mesh under numbered parameters that a user
// interface can list and edit without knowing the exporter: each has a name,
// a tooltip, a type and a value read and written as a double.
class stlExporter_c {
public:
  enum parameterType {
    PARAM_DOUBLE = 1,
    // A whole number held as a double, truncated towards zero where used.
    PARAM_INT = 2,
    // Any value other than 0 turns it on; it reads as 1 or 0.
    PARAM_BOOL = 3
  };

  // One row of an exporter's parameter table.
  struct parameterInfo_s {
    const char* name;
    const char* tooltip;
    parameterType type;
  };

  virtual ~stlExporter_c();

  virtual unsigned int numParameters() const = 0;
  // Null past the last parameter.
  virtual const char* getParameterName(unsigned int index) const = 0;
  // "" past the last parameter.
  virtual const char* getParameterTooltip(unsigned int index) const = 0;
  virtual parameterType getParameterType(unsigned int index) const = 0;
  // 0 past the last parameter.
  virtual double getParameter(unsigned int index) const = 0;
  // Stores any value unchecked; ignored past the last parameter.
  virtual void setParameter(unsigned int index, double value) = 0;
  // A new mesh in output units owned by the caller; throws stlException_c
  // when the parameters or the shape are refused or the mesher fails.
  virtual Polyhedron* getMesh(const voxel_c& shape) const = 0;

protected:
  // Refuses a real parameter that is not a finite number in float range,
  // since the meshers compute in floats.
  void requireFiniteParameters() const;
  static void refuseIf(bool refused, const char* text);
};

#endif
