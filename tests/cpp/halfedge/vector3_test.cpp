/*
 * Tests the arithmetic of Vector3Df and the free function normalize against exact expected values.
 * Most cases pin the precision of an operation, float or double, and the treatment of ties,
 * negative zero and NaN, so a rewrite that is equal on paper can still fail. Results that must
 * match to the last bit go through expectBitIdentical, since the vector's own equality is
 * tolerant. Broken preconditions are observed through failedCheck, which is compared with the text
 * of the condition, so rewording a condition in the vector code means changing the string here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "mesh_fixtures.h"
#include "vector3.h"

namespace {

// Copying the bytes avoids the undefined behaviour of reading a float through an integer pointer.
// The result tells -0 from +0 and lets a NaN equal itself.
uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Signs of zero count here: an expected component of 0 rejects a computed -0.
void expectBitIdentical(const Vector3Df& a, const Vector3Df& b) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bits(a[i]), bits(b[i])) << "component " << i;
}

}  // namespace

TEST(Vector3, EqualityIsPerComponentWithinAlmostZero) {
  struct {
    Vector3Df a, b;
    bool equal;
  } cases[] = {
      {{1, 2, 3}, {1, 2, 3}, true},
      {{1, 2, 3}, {1, 2, 3.0000003f}, false},  // one float step apart, about 2.4e-7
      {{0, 0, 0}, {-0.0f, 0, 0}, true},
      {{1e-10f, 0, 0}, {0, 0, 0}, true},
      {{NAN, 0, 0}, {1, 0, 0}, true},  // a difference that is not a number is no difference
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.x() << " " << c.b.x();
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
}

TEST(Vector3, OrderIsExactAndLexicographic) {
  struct {
    Vector3Df a, b;
    bool less;
  } cases[] = {
      {{0, 5, 5}, {1, 0, 0}, true},
      {{1, 0, 0}, {0, 5, 5}, false},
      {{1, 2, 3}, {1, 2, 3}, false},
      {{1, 2, 3}, {1, 2, 3.0000003f}, true},  // no tolerance here
      {{-0.0f, 0, 0}, {0, 0, 0}, false},
      {{0, 0, 0}, {-0.0f, 0, 0}, false},
      {{NAN, 1, 0}, {0, 2, 0}, true},  // an undecided x passes the decision on
  };
  for (const auto& c : cases) EXPECT_EQ(c.a < c.b, c.less) << c.a.x() << "," << c.a.y() << "," << c.a.z();
}

TEST(Vector3, LengthsSumInFloat) {
  // 0.70710677 squared twice sums to 0.99999994 in float, not to 1.
  const Vector3Df diagonal(0.70710677f, 0.70710677f, 0);
  // The expected value is the float sum widened to double; a sum kept in double would not match
  // it.
  EXPECT_EQ(diagonal.squaredModule(), double(0.99999994f));
  // Summed in double, the squares of 0.6f and 0.8f give about 1.00000005; rounding to float brings
  // that to exactly 1.
  EXPECT_EQ(Vector3Df(0.6f, 0.8f, 0).squaredModule(), 1.0);
  EXPECT_EQ(Vector3Df(3, 4, 12).module(), 13.0);
  // The differences are 1, -2 and 4: their absolute values sum to 7, and the largest is 4.
  EXPECT_EQ(Vector3Df(1, 2, 3).manhattanDistance(Vector3Df(0, 4, -1)), 7.0);
  EXPECT_EQ(Vector3Df(1, 2, 3).infDistance(Vector3Df(0, 4, -1)), 4.0);
  EXPECT_EQ(Vector3Df(1, 1, 1).squaredDistance(Vector3Df(2, 3, 4)), 14.0);
}

TEST(Vector3, PlaneDistanceWantsAUnitNormalInFloat) {
  const Vector3Df p(1, 2, 5), origin(0, 0, 1);
  EXPECT_EQ(p.distanceToPlane(origin, Vector3Df(0, 0, 1)), 4.0);
  EXPECT_EQ(failedCheck([&] { p.distanceToPlane(origin, Vector3Df(0.6f, 0.8f, 0)); }), "");
  // This normal has a squared length of 0.99999994. Being about 6e-8 short of 1 is already too
  // much for the check.
  EXPECT_EQ(failedCheck([&] { p.distanceToPlane(origin, Vector3Df(0.70710677f, 0.70710677f, 0)); }),
            "fabs(N.squaredModule() - 1) < ALMOST_ZERO");
  EXPECT_EQ(p.squaredSignedDistanceToPlane(origin, Vector3Df(0, 0, 2)), 8.0);
}

TEST(Vector3, DirectionsAndAngles) {
  EXPECT_DOUBLE_EQ(Vector3Df(1, 0, 0).angle(Vector3Df(0, 2, 0)), M_PI / 2);
  EXPECT_DOUBLE_EQ(Vector3Df(1, 0, 0).angle(Vector3Df(-3, 0, 0)), M_PI);
  // A zero vector has no direction: dividing by its length gives 0/0, a NaN that the check
  // catches.
  EXPECT_EQ(failedCheck([] { Vector3Df(1, 0, 0).angle(Vector3Df()); }), "!isnan(dp)");
  expectBitIdentical(Vector3Df(0, 0, 1).perpendicular(), Vector3Df(1, 0, 0));
  expectBitIdentical(Vector3Df(0, 1, 0).perpendicular(), Vector3Df(0, 0, 1));
  // Ties choose the y axis: (1, 1, 0) · x equals (1, 1, 0) · y.
  const Vector3Df tie = Vector3Df(1, 1, 0).perpendicular();
  // The sign shows which axis was taken: y × (1, 1, 0) is (0, 0, -1), while x × (1, 1, 0) would be
  // (0, 0, 1).
  expectBitIdentical(tie, Vector3Df(0, 0, -1));
  // A dot product of 0 counts as positive, and a NaN falls to the negative side.
  EXPECT_EQ(Vector3Df(1, 0, 0).sign(Vector3Df(0, 1, 0)), 1.0f);
  EXPECT_EQ(Vector3Df(1, 0, 0).sign(Vector3Df(-1, 1, 0)), -1.0f);
  EXPECT_EQ(Vector3Df(NAN, 0, 0).sign(Vector3Df(1, 0, 0)), -1.0f);
}

TEST(Vector3, NormalizeDividesByTheFloatLength) {
  Vector3Df v(1, 1, 1);
  v.normalize();
  const float l = std::sqrt(3.0f);
  expectBitIdentical(v, Vector3Df(1 / l, 1 / l, 1 / l));
  Vector3Df zero;
  zero.normalize();
  // There is no guard for length 0; each component becomes 0/0.
  EXPECT_TRUE(std::isnan(zero.x()) && std::isnan(zero.y()) && std::isnan(zero.z()));
  Vector3Df w(3, 0, 4);
  // The old length is 5, so each component doubles.
  w.setLength(10);
  expectBitIdentical(w, Vector3Df(6, 0, 8));
}

TEST(Vector3, CrossAndDotProducts) {
  expectBitIdentical(Vector3Df(1, 0, 0) ^ Vector3Df(0, 1, 0), Vector3Df(0, 0, 1));
  expectBitIdentical(Vector3Df(1, 2, 3).crossProduct(Vector3Df(4, 5, 6)), Vector3Df(-3, 6, -3));
  EXPECT_EQ(Vector3Df(1, 2, 3) * Vector3Df(4, 5, 6), 32.0f);
  // The dot product starts from +0, so two negative zeros sum to +0.
  EXPECT_FALSE(std::signbit(Vector3Df(-0.0f, 0, 0) * Vector3Df(0, 0, 0)));
  Vector3Df M[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  Vector3Df::transpose(M);
  expectBitIdentical(M[0], Vector3Df(1, 4, 7));
  expectBitIdentical(M[2], Vector3Df(3, 6, 9));
  // M is now transposed, with first row (1, 4, 7). Each result component is the vector's dot
  // product with one row, so (1, 0, 0) picks the first column, (1, 2, 3).
  expectBitIdentical(Vector3Df(1, 0, 0) * M, Vector3Df(1, 2, 3));
}

TEST(Vector3, LinesAndPlanes) {
  const Vector3Df p(1, 1, 5);
  expectBitIdentical(p.intersect(Vector3Df(0, 0, 2), Vector3Df(0, 0, 1), Vector3Df(0, 0, -1)), Vector3Df(1, 1, 2));
  // The direction lies in the plane, so its dot product with the normal is 0 and there is no
  // single intersection.
  EXPECT_EQ(failedCheck([&] { p.intersect(Vector3Df(), Vector3Df(0, 0, 1), Vector3Df(1, 0, 0)); }),
            "fabs(direction*nrm) > VERY_LITTLE");
  expectBitIdentical(p.projectAlong(Vector3Df(0, 0, 1), Vector3Df(0, 0, 1)), Vector3Df(1, 1, 0));
  // Without a direction argument, the line runs through the origin and the point: (1, 1, 1) is
  // scaled by 3 to reach z = 3.
  expectBitIdentical(Vector3Df(1, 1, 1).intersect(Vector3Df(0, 0, 3), Vector3Df(0, 0, 1)), Vector3Df(3, 3, 3));
  expectBitIdentical(p.project(Vector3Df(0, 0, 1)), Vector3Df(1, 1, 0));
  expectBitIdentical(p.project(Vector3Df(0, 0, 2), Vector3Df(0, 0, 1)), Vector3Df(1, 1, 2));
  expectBitIdentical(p.closestPointInLine(Vector3Df(0, 0, 0), Vector3Df(1, 0, 0)), Vector3Df(1, 0, 0));
  // The squared length is about 0.02, so short directions are refused as well as zero ones.
  EXPECT_EQ(failedCheck([&] { p.closestPointInLine(Vector3Df(), Vector3Df(0.1f, 0.1f, 0)); }),
            "V.squaredModule() > A_LITTLE");
  expectBitIdentical(Vector3Df(2, 3, 0).affineCoordinates(Vector3Df(1, 0, 0), Vector3Df(0, 1, 0)), Vector3Df(2, 3, 0));
  // Check: -2.5 · (2, 0, 0) + 3 · (1, 1, 0) = (-2, 3, 0).
  expectBitIdentical(Vector3Df(-2, 3, 0).affineCoordinates(Vector3Df(2, 0, 0), Vector3Df(1, 1, 0)),
                     Vector3Df(-2.5f, 3, 0));
  EXPECT_EQ(failedCheck([] { Vector3Df(1, 1, 0).affineCoordinates(Vector3Df(1, 0, 0), Vector3Df(2, 0, 0)); }),
            "A.angle(B) > VERY_LITTLE");
}

TEST(Vector3, RotationsAndSphericalCoordinatesComputeInDouble) {
  Vector3Df v(1, 0, 0);
  v.rotateZ(M_PI / 2);
  // In double, cos(M_PI / 2) is about 6e-17 rather than 0, and that residue must survive the final
  // rounding to float. A cosine taken in float would leave a different one.
  expectBitIdentical(v, Vector3Df(float(std::cos(M_PI / 2)), 1, 0));
  Vector3Df w(0, 0, 1);
  w.rotateY(M_PI / 2);
  expectBitIdentical(w, Vector3Df(1, 0, float(std::cos(M_PI / 2))));
  Vector3Df u(0, 1, 0);
  u.rotateX(M_PI / 2);
  expectBitIdentical(u, Vector3Df(0, float(std::cos(M_PI / 2)), 1));

  Vector3Df s;
  s.setSpheric(2, 0, M_PI / 2);
  expectBitIdentical(s, Vector3Df(2, 0, float(std::cos(M_PI / 2) * 2)));
  EXPECT_GT(s.z(), 0.0f);
  double r, theta, phi;
  Vector3Df(0, 3, 0).getSpheric(r, theta, phi);
  EXPECT_EQ(r, 3.0);
  // Theta is the exception to double precision: the arc tangent is taken in float and then
  // widened, so it differs from M_PI / 2.
  EXPECT_EQ(theta, double(std::atan2(3.0f, 0.0f)));
  EXPECT_EQ(phi, M_PI / 2);
  EXPECT_EQ(failedCheck([&] { Vector3Df().getSpheric(theta, phi); }), "distance != 0.0");
  EXPECT_EQ(failedCheck([&] { Vector3Df().getSpheric(r, theta, phi); }), "(phi >= 0) && (phi <= M_PI)");
  // The distance is written before the check on phi fails: r held 3.0 from the earlier call.
  EXPECT_EQ(r, 0.0);
}

TEST(Vector3, NormalizeWrapsIntoTheRange) {
  struct {
    double min, max, value, result;
  } cases[] = {{0, 10, 25, 5}, {0, 10, -3, 7}, {0, 10, 10, 10}, {0, 10, 0, 0}, {-M_PI, M_PI, 4, 4 - 2 * M_PI}};
  // Both ends belong to the range, so 10 stays 10 instead of wrapping to 0. Otherwise whole
  // periods are added or removed: 25 - 2 · 10 = 5 and -3 + 10 = 7.
  for (const auto& c : cases) EXPECT_EQ(normalize(c.min, c.max, c.value), c.result) << c.value;
  // Values that whole periods one by one would never bring into range.
  EXPECT_EQ(normalize(0, 10, INFINITY), INFINITY);
  EXPECT_EQ(normalize(0, 10, -INFINITY), -INFINITY);
  EXPECT_TRUE(std::isnan(normalize(0, 10, NAN)));
  for (double far : {1e300, -1e300, 1e12 + 3, -1e12 - 3}) {
    const double r = normalize(0, 10, far);
    // Only the range is checked, because neighbouring doubles near 1e300 lie much further apart
    // than one period.
    EXPECT_TRUE(r >= 0 && r <= 10) << far << " gives " << r;
  }
  EXPECT_EQ(normalize(0, 10, 1e12 + 3), 3.0);

  const std::string err = stderrOf([] {
    // An empty range, with min equal to max, is reported like a reversed one, and the value comes
    // back unchanged.
    EXPECT_EQ(normalize(5, 5, 7), 7.0);
    EXPECT_EQ(normalize(6, 5, 7), 7.0);
  });
  const std::string line = std::string(": min > max in \"normalize\" function\n");
  // Both calls must print the same text, so the output splits into two equal halves. This avoids
  // fixing whatever precedes the message.
  ASSERT_EQ(err.size() % 2, 0u);
  const std::string first = err.substr(0, err.size() / 2);
  EXPECT_EQ(first + first, err);
  // Stops the test before the subtraction below can wrap around, which would make substr throw.
  ASSERT_GT(first.size(), line.size());
  EXPECT_EQ(first.substr(first.size() - line.size()), line);
  EXPECT_NE(first.find("vector3.cpp"), std::string::npos);
  EXPECT_EQ(first.find('\n'), first.size() - 1);
}
