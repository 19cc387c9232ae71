#ifndef ZARVIX_VEC3D_H
#define ZARVIX_VEC3D_H

#include <cmath>

// Points and directions of the solid code, in double precision: the
// float vector of the half-edge mesh is too coarse for mesh booleans.
struct vec3d_s {
  double x, y, z;
};

struct vec2d_s {
  double x, y;
};

inline vec3d_s operator+(const vec3d_s& a, const vec3d_s& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vec3d_s operator-(const vec3d_s& a, const vec3d_s& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vec3d_s operator*(double s, const vec3d_s& a) { return {s * a.x, s * a.y, s * a.z}; }
inline double dot(const vec3d_s& a, const vec3d_s& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vec3d_s cross(const vec3d_s& a, const vec3d_s& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const vec3d_s& a) { return std::sqrt(dot(a, a)); }

#endif
