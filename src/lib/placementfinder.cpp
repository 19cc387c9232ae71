/*
 * Finds the translations at which a piece fits into the result shape. The constructor gathers the
 * result's non-empty cells and the colour rules once; find then bounds the translations by the two
 * bounding boxes, lists the piece's cells as linear offsets and picks the cheaper of two scans.
 * Both scans leave the decision to translationFits and deliver the same ascending order.
 */
#include "placementfinder.h"

#include "problem.h"
#include "puzzle.h"
#include "voxel.h"

#include <algorithm>
#include <array>

placementFinder_c::placementFinder_c(const problem_c& problem, const voxel_c* result)
    : result(result), colourCount(problem.puzzle.colorNumber() + 1) {
  // Without colours the matrix stays empty, so pairAllowed may be called only when colourCount
  // exceeds 1. Rows are piece colours, columns result colours.
  if (colourCount > 1) {
    allowed.resize(static_cast<size_t>(colourCount) * colourCount);
    for (unsigned pc = 0; pc < colourCount; pc++)
      for (unsigned rc = 0; rc < colourCount; rc++)
        allowed[pc * colourCount + rc] = problem.placementAllowed(pc, rc) ? 1 : 0;
  }
  for (unsigned z = 0; z < result->getZ(); z++)
    for (unsigned y = 0; y < result->getY(); y++)
      for (unsigned x = 0; x < result->getX(); x++) {
        const voxel_type v = result->get(x, y, z);
        if (voxel_c::stateOf(v) == voxel_c::EMPTY) continue;
        // A colour beyond the puzzle's table would read past the rule matrix.
        if (colourCount > 1) zx_assert((v >> 2) < colourCount);
        resultCells.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z),
                                 result->getIndex(x, y, z), static_cast<uint8_t>(v >> 2)});
      }
}

uint8_t placementFinder_c::resultColour(long index) const { return result->get(index) >> 2; }

bool placementFinder_c::translationFits(const PieceCells& cells, const std::vector<long>& offsets,
                                        long shift) const {
  // The state under the first filled cell is not tested here: both callers have already made sure
  // that it is not empty.
  const bool colours = colourCount > 1;
  if (colours && !pairAllowed(cells.filledColours[0], resultColour(offsets[0] + shift))) return false;
  for (size_t k = 1; k < offsets.size(); k++) {
    const voxel_type v = result->get(offsets[k] + shift);
    if (voxel_c::stateOf(v) == voxel_c::EMPTY) return false;
    if (colours && !pairAllowed(cells.filledColours[k], v >> 2)) return false;
  }
  // Coloured cells that are not filled answer to the colour rules alone; the state of the result
  // cell under them does not matter.
  for (size_t j = 0; j < cells.colouredOffsets.size(); j++)
    if (!pairAllowed(cells.colouredColours[j], resultColour(cells.colouredOffsets[j] + shift))) return false;
  return true;
}

void placementFinder_c::scanResultCells(const voxel_c* piece, const PieceCells& cells, const Range& range,
                                        const std::vector<long>& offsets, std::vector<int>& positions) const {
  std::vector<std::array<int, 3>> found;
  // Each result cell is tried as the place of the piece's first filled cell, so no translation
  // turns up twice.
  for (const ResultCell& r : resultCells) {
    const std::array<int, 3> t = {r.x - cells.fx, r.y - cells.fy, r.z - cells.fz};
    bool inside = true;
    for (int a = 0; a < 3; a++) inside = inside && t[a] >= range.lo[a] && t[a] <= range.hi[a];
    if (!inside || !piece->onGrid(t[0], t[1], t[2])) continue;
    if (translationFits(cells, offsets, static_cast<long>(r.index) - offsets[0])) found.push_back(t);
  }
  // The result cells were gathered by z, then y, then x, but positions must ascend by x, then y,
  // then z.
  std::sort(found.begin(), found.end());
  for (const auto& t : found) positions.insert(positions.end(), t.begin(), t.end());
}

void placementFinder_c::scanTranslations(const voxel_c* piece, const PieceCells& cells, const Range& range,
                                         const std::vector<long>& offsets, std::vector<int>& positions) const {
  const long rsx = result->getX(), rsy = result->getY();
  for (int x = range.lo[0]; x <= range.hi[0]; x++)
    for (int y = range.lo[1]; y <= range.hi[1]; y++)
      for (int z = range.lo[2]; z <= range.hi[2]; z++) {
        // Offsets are linear, so one sum moves the whole piece. In a result 4 wide in x and 3 in
        // y, cell (1, 2, 0) has offset 9; the translation (1, 0, 1) has shift 13, and 22 is the
        // index of cell (2, 2, 1).
        const long shift = (z * rsy + y) * rsx + x;
        if (result->getState(offsets[0] + shift) == voxel_c::EMPTY) continue;
        if (!piece->onGrid(x, y, z)) continue;
        if (!translationFits(cells, offsets, shift)) continue;
        positions.insert(positions.end(), {x, y, z});
      }
}

void placementFinder_c::find(const voxel_c* piece, std::vector<long>& offsets, std::vector<int>& positions) const {
  offsets.clear();
  positions.clear();

  const int rMin[3] = {int(result->bbMinX()), int(result->bbMinY()), int(result->bbMinZ())};
  const int rMax[3] = {int(result->bbMaxX()), int(result->bbMaxY()), int(result->bbMaxZ())};
  const int pMin[3] = {int(piece->bbMinX()), int(piece->bbMinY()), int(piece->bbMinZ())};
  const int pMax[3] = {int(piece->bbMaxX()), int(piece->bbMaxY()), int(piece->bbMaxZ())};
  Range range;
  uint64_t candidates = 1;
  for (int a = 0; a < 3; a++) {
    range.lo[a] = rMin[a] - pMin[a];
    range.hi[a] = rMax[a] - pMax[a];
    // A piece longer than the result along some axis fits nowhere, and both lists stay empty.
    // These limits also keep every shifted offset inside the result, which the scans rely on.
    if (range.lo[a] > range.hi[a]) return;
    candidates *= static_cast<uint64_t>(range.hi[a] - range.lo[a] + 1);
  }

  const long rsx = result->getX(), rsy = result->getY();
  PieceCells cells;
  for (unsigned z = piece->bbMinZ(); z <= piece->bbMaxZ(); z++)
    for (unsigned y = piece->bbMinY(); y <= piece->bbMaxY(); y++)
      for (unsigned x = piece->bbMinX(); x <= piece->bbMaxX(); x++) {
        const voxel_type v = piece->get(x, y, z);
        const long offset = long(x) + rsx * (long(y) + rsy * long(z));
        if (colourCount > 1) zx_assert((v >> 2) < colourCount);
        if (voxel_c::stateOf(v) == voxel_c::FILLED) {
          if (offsets.empty()) {
            cells.fx = int(x);
            cells.fy = int(y);
            cells.fz = int(z);
          }
          offsets.push_back(offset);
          cells.filledColours.push_back(v >> 2);
        } else if (v > 3 && colourCount > 1) {
          cells.colouredOffsets.push_back(offset);
          cells.colouredColours.push_back(v >> 2);
        }
      }
  if (offsets.empty()) return;

  // Walks whichever set is smaller. With 300 result cells in a 10 × 10 × 10 box, a single cube has
  // 1000 translations and the cells are scanned; a 5 × 5 × 5 piece has only 216, so the
  // translations are.
  if (resultCells.size() < candidates)
    scanResultCells(piece, cells, range, offsets, positions);
  else
    scanTranslations(piece, cells, range, offsets, positions);
}
