#include "facecorner.h"

#include <cmath>

void appendCellFace(const cellShape_s& shape, int n, const double origin[3], double bevel, double offset,
                    std::vector<float>& corners) {
  const cellFace_s* face = nullptr;
  if (n >= 0 && n < shape.numFaces) face = &shape.faces[n];
  if (n < 0 && -n <= shape.numBevels) face = &shape.bevels[-n - 1];
  if (!face) return;
  for (unsigned i = 0; i < face->count; i++) {
    const faceCorner_s& r = shape.corners[face->corner[i]];
    for (int a = 0; a < 3; a++)
      corners.push_back(float(((r.base[a] + origin[a]) + r.inset[a] * offset) + r.bevel[a] * bevel));
  }
}

namespace {

typedef long double vec_t[3];

// The outward unit normal of a face wound counter-clockwise from outside.
void unitNormal(const double a[3], const double b[3], const double c[3], vec_t n) {
  const long double u[3] = {(long double)b[0] - a[0], (long double)b[1] - a[1], (long double)b[2] - a[2]};
  const long double v[3] = {(long double)c[0] - a[0], (long double)c[1] - a[1], (long double)c[2] - a[2]};
  n[0] = u[1] * v[2] - u[2] * v[1];
  n[1] = u[2] * v[0] - u[0] * v[2];
  n[2] = u[0] * v[1] - u[1] * v[0];
  const long double len = sqrtl(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (int i = 0; i < 3; i++) n[i] /= len;
}

long double det3(const long double* r0, const long double* r1, const long double* r2) {
  return r0[0] * (r1[1] * r2[2] - r1[2] * r2[1]) - r0[1] * (r1[0] * r2[2] - r1[2] * r2[0]) +
         r0[2] * (r1[0] * r2[1] - r1[1] * r2[0]);
}

// The vector w with w · normals[i] = rhs[i], by Cramer's rule in extended
// precision, so that the stored doubles are the nearest to the exact values.
void solve(const long double* const normals[3], const long double rhs[3], double w[3]) {
  const long double d = det3(normals[0], normals[1], normals[2]);
  for (int col = 0; col < 3; col++) {
    vec_t m[3];
    for (int row = 0; row < 3; row++)
      for (int i = 0; i < 3; i++) m[row][i] = i == col ? rhs[row] : normals[row][i];
    const double v = double(det3(m[0], m[1], m[2]) / d);
    w[col] = std::fabs(v) < 1e-12 ? 0.0 : v;
  }
}

int positionIn(const int face[3], int corner) {
  for (int i = 0; i < 3; i++)
    if (face[i] == corner) return i;
  return -1;
}

// The face other than `skip` that holds both corners.
int faceWith(const int faces[4][3], int a, int b, int skip) {
  for (int f = 0; f < 4; f++)
    if (f != skip && positionIn(faces[f], a) >= 0 && positionIn(faces[f], b) >= 0) return f;
  return -1;
}

}  // namespace

tetrahedronFaces_s buildTetrahedronFaces(const double corners[4][3], const int faces[4][3]) {
  tetrahedronFaces_s t{};
  vec_t normals[4];
  for (int f = 0; f < 4; f++) unitNormal(corners[faces[f][0]], corners[faces[f][1]], corners[faces[f][2]], normals[f]);
  auto record = [&](int corner, int f) { return unsigned(3 * f + positionIn(faces[f], corner)); };

  for (int f = 0; f < 4; f++) {
    t.faces[f] = {3, {unsigned(3 * f), unsigned(3 * f + 1), unsigned(3 * f + 2), 0}};
    for (int i = 0; i < 3; i++) {
      const int corner = faces[f][i];
      faceCorner_s& r = t.corners[3 * f + i];
      for (int a = 0; a < 3; a++) r.base[a] = corners[corner][a];
      // The three faces at the corner, this one first.
      const long double* around[3] = {normals[f], nullptr, nullptr};
      for (int g = 0, k = 1; g < 4; g++)
        if (g != f && positionIn(faces[g], corner) >= 0) around[k++] = normals[g];
      const long double insetRhs[3] = {-1, -1, -1}, bevelRhs[3] = {0, -1, -1};
      solve(around, insetRhs, r.inset);
      solve(around, bevelRhs, r.bevel);
    }
  }

  // Each edge once, from the lower-numbered of its faces, where it runs P -> Q.
  int b = 0;
  for (int f1 = 0; f1 < 4; f1++)
    for (int i = 0; i < 3; i++) {
      const int p = faces[f1][i], q = faces[f1][(i + 1) % 3];
      const int f2 = faceWith(faces, p, q, f1);
      if (f2 < f1) continue;
      t.bevels[b++] = {4, {record(q, f1), record(p, f1), record(p, f2), record(q, f2)}};
    }
  // Around each corner, from each face to the one across the edge that
  // enters the corner in it.
  for (int corner = 0; corner < 4; corner++) {
    cellFace_s& tri = t.bevels[b++];
    tri.count = 3;
    int f = 0;
    while (positionIn(faces[f], corner) < 0) f++;
    for (int k = 0; k < 3; k++) {
      tri.corner[k] = record(corner, f);
      const int pred = faces[f][(positionIn(faces[f], corner) + 2) % 3];
      f = faceWith(faces, corner, pred, f);
    }
  }
  return t;
}
