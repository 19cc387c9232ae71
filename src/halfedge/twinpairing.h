#ifndef ZARVIX_TWINPAIRING_H
#define ZARVIX_TWINPAIRING_H

#include "vector3.h"

class HalfEdge;

// One half-edge around an edge shared by four or more faces, with the
// angle of its face about the edge.
struct heInfo {
  HalfEdge* h;
  float angle;
};

bool operator<(const heInfo& a, const heInfo& b);

// Where the line p + t·d meets a coordinate plane, as the two remaining
// coordinates (u, v).
void projectOntoXY(const Vector3Df& p, const Vector3Df& d, float& u, float& v);
void projectOntoZX(const Vector3Df& p, const Vector3Df& d, float& u, float& v);
void projectOntoYZ(const Vector3Df& p, const Vector3Df& d, float& u, float& v);

#endif
