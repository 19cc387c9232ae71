/*
 * Supplies the vector arithmetic and geometry for the mesh code: lengths, angles, intersections
 * with planes, rotations and spherical coordinates. Named arithmetic methods such as sum and
 * dotProduct call the operators, so both routes round alike. Squared lengths are computed in the
 * component type and widened afterwards. Several geometric methods test their preconditions with
 * zx_check before they divide, and the free function normalize wraps plain numbers, not vectors.
 */
#ifndef ZARVIX_VECTOR3_H
#define ZARVIX_VECTOR3_H

#include <cmath>
#include <source_location>

#include "assertion.h"

constexpr double VERY_LITTLE = 0.0001;
constexpr double ALMOST_ZERO = 1e-9;
constexpr double A_LITTLE = 0.1;

// Fails a check of the mesh code with the given fixed text.
inline void zx_check(bool ok, const char* text,
                     std::source_location where = std::source_location::current()) {
  // The default argument is evaluated where zx_check is called, so the location passed on is the
  // failing caller's, not this line's.
  if (!ok) zx_te(text, where);
}

// Three components x, y, z. Vertices are welded by exact position, so every
// sum and product runs in the component type in the order written here, and
// only the steps named double (square roots of lengths, angles, rotations)
// widen: a corner computed twice must come out bit-identical.
template <class T>
class Vector3D {
public:
  Vector3D() : _v{0, 0, 0} {}
  Vector3D(const T& x, const T& y, const T& z) : _v{x, y, z} {}
  explicit Vector3D(const T* p) : _v{p[0], p[1], p[2]} {}
  explicit Vector3D(const Vector3D* v) : Vector3D(*v) {}
  Vector3D(const Vector3D&) = default;
  Vector3D& operator=(const Vector3D&) = default;

  void set(const T& x, const T& y, const T& z) {
    _v[0] = x;
    _v[1] = y;
    _v[2] = z;
  }
  void set(const T* p) { set(p[0], p[1], p[2]); }

  T& x() { return _v[0]; }
  T& y() { return _v[1]; }
  T& z() { return _v[2]; }
  const T& x() const { return _v[0]; }
  const T& y() const { return _v[1]; }
  const T& z() const { return _v[2]; }
  void x(const T& v) { _v[0] = v; }
  void y(const T& v) { _v[1] = v; }
  void z(const T& v) { _v[2] = v; }
  T& operator[](int i) { return _v[i]; }
  const T& operator[](int i) const { return _v[i]; }
  const T* getData() const { return _v; }
  T* getDataRef() { return _v; }
  static constexpr int dim() { return 3; }

  // Equal within ALMOST_ZERO per component; a difference that is not a
  // number does not count as a difference.
  bool operator==(const Vector3D& v) const {
    // Neighbouring floats near 1 lie about 6e-8 or more apart, so there only exact equality
    // passes; the tolerance matters for components close to zero.
    for (int i = 0; i < 3; ++i)
      if (std::fabs(double(_v[i] - v._v[i])) > ALMOST_ZERO) return false;
    return true;
  }
  bool operator!=(const Vector3D& v) const { return !(*this == v); }
  // Exact lexicographic order; the welding map is keyed by it.
  bool operator<(const Vector3D& v) const {
    // A component decides only when one side is strictly less; -0 against 0, or a NaN, falls
    // through to the next one.
    for (int i = 0; i < 3; ++i) {
      if (_v[i] < v._v[i]) return true;
      if (v._v[i] < _v[i]) return false;
    }
    return false;
  }

  Vector3D operator+(const Vector3D& v) const { return Vector3D(_v[0] + v._v[0], _v[1] + v._v[1], _v[2] + v._v[2]); }
  Vector3D operator-(const Vector3D& v) const { return Vector3D(_v[0] - v._v[0], _v[1] - v._v[1], _v[2] - v._v[2]); }
  Vector3D operator*(T f) const { return Vector3D(_v[0] * f, _v[1] * f, _v[2] * f); }
  Vector3D operator/(T f) const { return Vector3D(_v[0] / f, _v[1] / f, _v[2] / f); }
  Vector3D& operator+=(const Vector3D& v) { return *this = *this + v; }
  Vector3D& operator-=(const Vector3D& v) { return *this = *this - v; }
  Vector3D& operator*=(T f) { return *this = *this * f; }
  Vector3D& operator/=(T f) { return *this = *this / f; }
  T operator*(const Vector3D& v) const {
    T s = 0;
    s += _v[0] * v._v[0];
    s += _v[1] * v._v[1];
    s += _v[2] * v._v[2];
    return s;
  }
  Vector3D operator^(const Vector3D& v) const {
    return Vector3D(_v[1] * v._v[2] - _v[2] * v._v[1], _v[2] * v._v[0] - _v[0] * v._v[2],
                    _v[0] * v._v[1] - _v[1] * v._v[0]);
  }
  // M points to three row vectors.
  Vector3D operator*(const Vector3D* M) const { return Vector3D(*this * M[0], *this * M[1], *this * M[2]); }
  static void transpose(Vector3D* M) {
    // Starting j above i swaps each off-diagonal pair once; a full double loop would swap it back.
    for (int i = 0; i < 3; ++i)
      for (int j = i + 1; j < 3; ++j) {
        T t = M[i][j];
        M[i][j] = M[j][i];
        M[j][i] = t;
      }
  }

  Vector3D sum(const Vector3D& v) const { return *this + v; }
  Vector3D difference(const Vector3D& v) const { return *this - v; }
  void add(const Vector3D& v) { *this += v; }
  void substract(const Vector3D& v) { *this -= v; }
  T dotProduct(const Vector3D& v) const { return *this * v; }
  Vector3D crossProduct(const Vector3D& v) const { return *this ^ v; }

  double squaredModule() const { return double(floatSquaredModule()); }
  double module() const { return std::sqrt(squaredModule()); }
  void normalize() { *this /= std::sqrt(floatSquaredModule()); }
  void setLength(T L) { *this *= T(double(L) / module()); }
  double distance(const Vector3D& v) const { return (*this - v).module(); }
  double squaredDistance(const Vector3D& v) const { return (*this - v).squaredModule(); }
  double infDistance(const Vector3D& v) const {
    T m = 0;
    for (int i = 0; i < 3; ++i) {
      T d = std::fabs(_v[i] - v._v[i]);
      if (d > m) m = d;
    }
    return double(m);
  }
  double manhattanDistance(const Vector3D& v) const {
    return double(std::fabs(_v[2] - v._v[2]) + (std::fabs(_v[1] - v._v[1]) + std::fabs(_v[0] - v._v[0])));
  }
  T sign(const Vector3D& v) const { return (*this * v) >= 0 ? T(1) : T(-1); }

  // Each vector is divided by its own length before the dot product, so the lengths cancel out. A
  // zero vector becomes 0/0 and fails the check on dp.
  double angle(const Vector3D& v) const {
    const double m = module();
    zx_check(!std::isnan(m), "!isnan(m)");
    const double mv = v.module();
    zx_check(!std::isnan(mv), "!isnan(mv)");
    zx_check(!std::isnan(m * mv), "!isnan(m*mv)");
    T dp = (*this / T(m)) * (v / T(mv));
    zx_check(!std::isnan(dp), "!isnan(dp)");
    // Rounding can push the dot product of two parallel unit vectors just past 1 or -1, where acos
    // would return NaN.
    if (dp > 1) dp = 1;
    if (dp < -1) dp = -1;
    const double result = std::acos(double(dp));
    zx_check(!std::isnan(result), "!isnan(result)");
    return result;
  }

  Vector3D perpendicular() const {
    static const Vector3D X(1, 0, 0);
    static const Vector3D Y(0, 1, 0);
    // Crossing with whichever of X and Y has the smaller component here keeps the product away
    // from zero: (0, 0, 5) takes Y and gives (1, 0, 0).
    const Vector3D& A = std::fabs(*this * Y) > std::fabs(*this * X) ? X : Y;
    Vector3D r = A ^ *this;
    r.normalize();
    return r;
  }

  Vector3D projectX() const { return Vector3D(0, _v[1], _v[2]); }
  Vector3D projectY() const { return Vector3D(_v[0], 0, _v[2]); }
  Vector3D projectZ() const { return Vector3D(_v[0], _v[1], 0); }
  // N must have unit length: the dot product is then the height above the plane through the
  // origin. (1, 2, 3) with N (0, 0, 1) becomes (1, 2, 0).
  Vector3D project(const Vector3D& N) const { return *this - N * (*this * N); }
  Vector3D project(const Vector3D& P, const Vector3D& N) const { return *this + N * ((P - *this) * N); }

  double distanceToPlane(const Vector3D& P, const Vector3D& N) const {
    zx_check(std::fabs(N.squaredModule() - 1) < ALMOST_ZERO, "fabs(N.squaredModule() - 1) < ALMOST_ZERO");
    return squaredSignedDistanceToPlane(P, N);
  }
  double squaredSignedDistanceToPlane(const Vector3D& P, const Vector3D& N) const {
    return double((*this - P) * N);
  }

  Vector3D intersect(const Vector3D& P, const Vector3D& nrm, const Vector3D& direction) const {
    // A direction nearly parallel to the plane is rejected before the division. From (1, 2, 6)
    // along (1, 0, -2) to the plane z = 0 with normal (0, 0, 1), dn is -2 and t is -6 / -2 = 3,
    // giving (4, 2, 0).
    const T dn = direction * nrm;
    zx_check(std::fabs(dn) > VERY_LITTLE, "fabs(direction*nrm) > VERY_LITTLE");
    const T t = ((P - *this) * nrm) / dn;
    return *this + direction * t;
  }
  // Scales this vector along its own line until it meets the plane through A with normal B, so it
  // must not be perpendicular to B. (1, 1, 2) with A (0, 0, 4) and B (0, 0, 1) is scaled by 4 / 2
  // to (2, 2, 4).
  Vector3D intersect(const Vector3D& A, const Vector3D& B) const { return *this * ((A * B) / (*this * B)); }
  Vector3D projectAlong(const Vector3D& nrm, const Vector3D& direction) const {
    return intersect(Vector3D(), nrm, direction);
  }
  Vector3D closestPointInLine(const Vector3D& P, const Vector3D& V) const {
    zx_check(V.squaredModule() > A_LITTLE, "V.squaredModule() > A_LITTLE");
    return P + V * ((*this - P) * V);
  }

  // (a, b, 0) with this = a·A + b·B.
  Vector3D affineCoordinates(const Vector3D& A, const Vector3D& B) const {
    zx_check(A.angle(B) > VERY_LITTLE, "A.angle(B) > VERY_LITTLE");
    Vector3D N = A ^ B;
    N.normalize();
    // Sliding along one vector leaves the share of the other. (3, 2, 0) with A (1, 0, 0) and B (1,
    // 1, 0) slides along B to (1, 0, 0), so a is 1, and along A to (2, 2, 0), so b is 2.
    return Vector3D(T(along(A, B, N)), T(along(B, A, N)), 0);
  }

  // The index pairs run cyclically, so a positive theta has the same handedness about each axis: a
  // quarter turn of rotateZ takes (1, 0, 0) to (0, 1, 0), up to rounding.
  void rotateX(double theta) { rotate(theta, 1, 2); }
  void rotateY(double theta) { rotate(theta, 2, 0); }
  void rotateZ(double theta) { rotate(theta, 0, 1); }

  void getSpheric(double& theta, double& phi) const {
    const T r = std::sqrt(floatSquaredModule());
    zx_check(r != 0.0, "distance != 0.0");
    theta = std::atan2(_v[1], _v[0]);
    phi = std::acos(double(_v[2]) / double(r));
  }
  void getSpheric(double& r, double& theta, double& phi) const {
    r = double(std::sqrt(floatSquaredModule()));
    theta = std::atan2(_v[1], _v[0]);
    // With r zero this is 0/0, so phi becomes NaN and fails the range check below.
    phi = std::acos(double(_v[2]) / r);
    zx_check((theta >= -M_PI) && (theta <= M_PI), "(theta >= -M_PI) && (theta <= M_PI)");
    zx_check((phi >= 0) && (phi <= M_PI), "(phi >= 0) && (phi <= M_PI)");
  }
  void setSpheric(double r, double theta, double phi) {
    set(T(std::sin(phi) * (r * std::cos(theta))), T(std::sin(phi) * (r * std::sin(theta))), T(std::cos(phi) * r));
  }

private:
  T floatSquaredModule() const { return *this * *this; }

  // The signed length, relative to |A|, of this vector moved along B onto
  // the plane of A and N.
  double along(const Vector3D& A, const Vector3D& B, const Vector3D& N) const {
    Vector3D P = A ^ N;
    P.normalize();
    const Vector3D X = intersect(Vector3D(), P, B);
    const double a = X.module() / A.module();
    // module() drops the sign; the dot product restores it when X points away from A.
    return X * A >= 0 ? a : -a;
  }

  // Turns the components i and j by theta, j following i.
  void rotate(double theta, int i, int j) {
    const double c = std::cos(theta), s = std::sin(theta);
    const double a = _v[i], b = _v[j];
    _v[i] = T(c * a - s * b);
    _v[j] = T(s * a + c * b);
  }

  T _v[3];
};

typedef Vector3D<float> Vector3Df;

// Wraps value into [min, max] by whole periods; an empty range is reported
// on standard error and leaves the value as it is.
double normalize(double min, double max, double value);

#endif
