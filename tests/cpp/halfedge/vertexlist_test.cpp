#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mesh_fixtures.h"
#include "polyhedron.h"
#include "vertexlist.h"

TEST(VertexList, WeldsExactlyEqualPositionsOnly) {
  Polyhedron m;
  vertexList_c list(&m);
  EXPECT_EQ(list.get(1, 0, 0), 0);
  EXPECT_EQ(list.get(0, 1, 0), 1);
  EXPECT_EQ(list.get(1, 0, 0), 0);
  EXPECT_EQ(list.getCoords(), (std::vector<float>{1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(m.numVertices(), 2);
  EXPECT_EQ(m.vertex(1)->position(), Vector3Df(0, 1, 0));
  // Negative zero is no other position; the next float up is.
  EXPECT_EQ(list.get(-0.0f, 1, 0), 1);
  EXPECT_EQ(list.get(std::nextafter(1.0f, 2.0f), 0, 0), 2);
  EXPECT_EQ(list.get(1, 0, std::nextafter(0.0f, -1.0f)), 3);
  EXPECT_EQ(m.numVertices(), 4);
  EXPECT_EQ(list.getCoords().size(), 12u);
}

// A coordinate that is not a number equals nothing: every request for it
// would make one more vertex.
TEST(VertexList, RefusesPositionsThatAreNotNumbers) {
  Polyhedron m;
  vertexList_c list(&m);
  list.get(0, 0, 0);
  for (const auto& p : {Vector3Df(NAN, 0, 0), Vector3Df(0, NAN, 0), Vector3Df(0, 0, NAN)})
    EXPECT_EQ(failedCheck([&] { list.get(p.x(), p.y(), p.z()); }), "!std::isnan(x) && !std::isnan(y) && !std::isnan(z)");
  EXPECT_EQ(m.numVertices(), 1);
  EXPECT_EQ(list.get(0, 0, 0), 0);
  EXPECT_EQ(list.get(INFINITY, 0, 0), 1);
}
