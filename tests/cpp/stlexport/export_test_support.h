#ifndef ZARVIX_EXPORT_TEST_SUPPORT_H
#define ZARVIX_EXPORT_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "assertion.h"
#include "face.h"
#include "gridtype.h"
#include "halfedge.h"
#include "polyhedron.h"
#include "stl.h"
#include "vertex.h"
#include "voxel.h"

namespace exporttest {

// The exporter's mesh, or null with its refusal text, "assert: " and the
// check for a failed internal check.
inline std::unique_ptr<Polyhedron> meshOf(const stlExporter_c& e, const voxel_c& shape, std::string& refusal) {
  try {
    return std::unique_ptr<Polyhedron>(e.getMesh(shape));
  } catch (const stlException_c& x) {
    refusal = x.message;
  } catch (const assert_exception& x) {
    refusal = std::string("assert: ") + x.message;
  }
  return nullptr;
}

// The refusal text, or "" when the exporter gives a mesh.
inline std::string refusalOf(const stlExporter_c& e, const voxel_c& shape) {
  std::string refusal;
  meshOf(e, shape, refusal);
  return refusal;
}

// A shape of the grid with `cells` face-neighbouring cells (1 or 2) in the
// state given, in a box just large enough for every grid.
inline std::unique_ptr<voxel_c> smallShape(const gridType_c& gt, int cells, int state = voxel_c::FILLED) {
  const unsigned side = gt.getType() == gridType_c::GRID_TETRA_24 ? 5 : 3;
  std::unique_ptr<voxel_c> v(gt.getVoxel(side, side, side, 0));
  for (int z = 0; z < int(side); z++)
    for (int y = 0; y < int(side); y++)
      for (int x = 0; x < int(side); x++) {
        if (!v->validCoordinate(x, y, z)) continue;
        v->setState(x, y, z, state);
        if (cells == 1) return v;
        int n[3];
        for (unsigned i = 0; v->getNeighbor(i, 0, x, y, z, &n[0], &n[1], &n[2]); i++)
          if (n[0] >= 0 && n[1] >= 0 && n[2] >= 0 && unsigned(n[0]) < side && unsigned(n[1]) < side &&
              unsigned(n[2]) < side) {
            v->setState(n[0], n[1], n[2], state);
            return v;
          }
        ADD_FAILURE() << "no neighbour of the first cell in the box";
        return v;
      }
  ADD_FAILURE() << "no cell in the box";
  return v;
}

// `got` is `want` with every position multiplied by the factors in float,
// element for element, with the same faces and labels.
inline void expectScaledCopy(const Polyhedron& want, const Polyhedron& got, const std::array<float, 3>& factors) {
  ASSERT_GT(want.numFaces(), 0);
  ASSERT_EQ(want.numVertices(), got.numVertices());
  ASSERT_EQ(want.numFaces(), got.numFaces());
  for (int i = 0; i < want.numVertices(); i++)
    for (int a = 0; a < 3; a++)
      ASSERT_EQ(want.vertex(i)->position()[a] * factors[a], got.vertex(i)->position()[a]) << i << " " << a;
  for (int i = 0; i < want.numFaces(); i++) {
    const Face& w = *want.face(i);
    const Face& g = *got.face(i);
    ASSERT_EQ(w.flags, g.flags) << i;
    ASSERT_EQ(w.cell, g.cell) << i;
    ASSERT_EQ(w.facet, g.facet) << i;
    ASSERT_EQ(w.edge()->dst()->index(), g.edge()->dst()->index()) << i;
  }
  EXPECT_TRUE(got.check(true));
  EXPECT_EQ(0, got.numHoles());
}

// One row of an exporter's parameter table as the user sees it.
struct parameterRow_s {
  const char* name;
  const char* tooltip;
  int type;
  double value;
};

// The exporter's table, cell by cell. Indices past its end answer no name,
// an empty tooltip, `outsideType` and 0, and setting them changes nothing.
inline void expectParameterTable(stlExporter_c& e, const std::vector<parameterRow_s>& rows, int outsideType) {
  const unsigned count = unsigned(rows.size());
  ASSERT_EQ(count, e.numParameters());
  for (unsigned i = 0; i < count; i++) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(rows[i].name, e.getParameterName(i));
    EXPECT_STREQ(rows[i].tooltip, e.getParameterTooltip(i));
    EXPECT_EQ(rows[i].type, e.getParameterType(i));
    EXPECT_EQ(rows[i].value, e.getParameter(i));
  }
  for (unsigned i : {count, 100u}) {
    EXPECT_EQ(nullptr, e.getParameterName(i));
    EXPECT_STREQ("", e.getParameterTooltip(i));
    EXPECT_EQ(outsideType, e.getParameterType(i));
    EXPECT_EQ(0, e.getParameter(i));
    e.setParameter(i, 5);
  }
  for (unsigned i = 0; i < count; i++) EXPECT_EQ(rows[i].value, e.getParameter(i)) << "out of range set changed " << i;
}

}  // namespace exporttest

#endif
