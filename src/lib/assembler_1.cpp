/*
 * Builds the matrix of an exact cover search for a puzzle problem and looks up the placements
 * behind its rows. createMatrix checks the volumes and derives the hole limit; prepare then lays
 * out one column per part, one per filled or variable cell and, if the total volume may vary, one
 * for that volume, and adds a row for each placement kept. Symmetries of the result serve to leave
 * out placements or to request a later check for transformed duplicates. Headers and nodes share
 * one numbering across parallel vectors, so rows are added one after another, piece node first.
 */
#include "assembler_1.h"

#include "assembly.h"
#include "gridtype.h"
#include "placementfinder.h"
#include "problem.h"
#include "puzzle.h"
#include "symmetries.h"
#include "voxel.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t NONE = 0xffffffff;
constexpr uint32_t NO_HOLE_LIMIT = 0xffffff;

}  // namespace

assembler_1_c::assembler_1_c(const problem_c& problem)
    : problem(problem),
      holes(0),
      searchRunning(false),
      parallelRun(false),
      searchFinished(false),
      checkReportedHashes(false),
      stacksStale(false),
      bitsetSearchDone(false),
      stateStack{0},
      nodeStack{0},
      firstRowNode(0),
      pieceCount(0),
      checkTransformed(false),
      pivotPiece(0),
      debugMode(false),
      serialSearchActive(false) {}

assembler_1_c::~assembler_1_c() { mirrorPairs.reset(); }

bool assembler_1_c::canHandle(const problem_c&) { return true; }

// Nodes are numbered by their index, so the vectors must be empty here. With 3 columns, right
// becomes 1, 2, 3, 0 and left 3, 0, 1, 2, a ring through the root header 0.
uint32_t assembler_1_c::GenerateFirstRow(uint32_t columns) {
  for (uint32_t a = 0; a <= columns; a++) {
    left.push_back(a - 1);
    right.push_back(a + 1);
    up.push_back(a);
    down.push_back(a);
    colCount.push_back(0);
    colMin.push_back(1);
    colMax.push_back(1);
    heaviestNode.push_back(0);
    weight.push_back(0);
  }
  // Replaces the wrapped 0 - 1 that the loop stored for the root.
  left[0] = columns;
  right[columns] = 0;
  firstRowNode = columns + 1;
  return firstRowNode;
}

uint32_t assembler_1_c::AddPieceNode(uint32_t part, uint32_t trans, uint32_t x, uint32_t y, uint32_t z) {
  const uint32_t n = left.size();
  const uint32_t c = part + 1;
  left.push_back(n);
  right.push_back(n);
  up.push_back(up[c]);
  down.push_back(c);
  down[up[c]] = n;
  up[c] = n;
  colCount.push_back(c);
  weight.push_back(1);
  colCount[c]++;
  heaviestNode[c] = std::max(heaviestNode[c], 1u);
  // Node numbers only grow, so the list stays sorted by node, which the binary search in
  // getPieceInformation needs.
  piecePositions.push_back({int32_t(x), int32_t(y), int32_t(z), uint8_t(trans), n, part});
  return n;
}

void assembler_1_c::AddVoxelNode(uint32_t col, uint32_t piecenode) {
  zx_assert(left.size() == right.size() && left.size() == up.size() && left.size() == down.size() && left.size() == colCount.size() && left.size() == weight.size());
  AddRangeNode(col, piecenode, 1);
}

void assembler_1_c::AddRangeNode(uint32_t col, uint32_t piecenode, uint32_t w) {
  const uint32_t n = left.size();
  // At the row's end: to the left of its piece node.
  left.push_back(left[piecenode]);
  right.push_back(piecenode);
  right[left[piecenode]] = n;
  left[piecenode] = n;
  up.push_back(up[col]);
  down.push_back(col);
  down[up[col]] = n;
  up[col] = n;
  colCount.push_back(col);
  weight.push_back(w);
  // Header counts add up weights, not rows: two placements of a 5-unit piece raise the range
  // column by 10.
  colCount[col] += w;
  heaviestNode[col] = std::max(heaviestNode[col], w);
}

void assembler_1_c::dropSavedWork() {
  savedTasks.clear();
  savedPrefixes.clear();
  reportedHashes.clear();
  checkReportedHashes = false;
}

assembler_c::errState assembler_1_c::createMatrix(bool dropMirror, bool keepRotations, bool comp) {
  zx_assert(problem.resultValid());
  complete = comp;
  dropSavedWork();
  pieceCount = problem.getNumberOfPieces();

  const voxel_c* result = getResultShape(problem);
  int64_t filled = result->countState(voxel_c::FILLED);
  uint32_t cells = filled + result->countState(voxel_c::VARIABLE);
  uint32_t minVol = 0, maxVol = 0;
  const uint32_t parts = problem.parts.size();
  for (uint32_t p = 0; p < parts; p++) {
    const uint32_t vol = problem.getPartShape(p)->countState(voxel_c::FILLED);
    minVol += vol * problem.getPartMinimum(p);
    maxVol += vol * problem.getPartMaximum(p);
  }

  // With fixed counts the volume is known, so 27 cells and 25 units leave exactly 2 holes. A
  // volume above the cells would wrap here, but the next check returns an error then.
  if (minVol == maxVol)
    holes = cells - maxVol;
  else
    holes = problem.maxHoles == -1 ? NO_HOLE_LIMIT : uint32_t(problem.maxHoles);

  if (minVol > cells) {
    errorState = ERR_TOO_MANY_UNITS;
    errorsParam = minVol - cells;
    return errorState;
  }
  // Filled cells must all be covered, and even the largest volume cannot do that; errorsParam is
  // the shortfall.
  if (filled > maxVol) {
    errorState = ERR_TOO_FEW_UNITS;
    errorsParam = filled - maxVol;
    return errorState;
  }

  // The range column bounds the volume left for the ranged parts.
  for (uint32_t p = 0; p < parts; p++) {
    if (problem.getPartMinimum(p) != problem.getPartMaximum(p)) continue;
    const uint32_t fixedVol = problem.getPartShape(p)->countState(voxel_c::FILLED) * problem.getPartMinimum(p);
    filled -= fixedVol;
    cells -= fixedVol;
  }
  // With 20 filled and 7 variable cells and 22 units in fixed parts, filled drops to -2 and is
  // raised to 0, and the ranged parts may use 0 to 5 units.
  const int res = prepare(minVol != maxVol, filled > 0 ? uint32_t(filled) : 0, cells);
  // A failed prepare returns the negated shape id, which is 0 for shape 0, so 0 counts as failure
  // as well.
  if (res <= 0) {
    errorState = ERR_PIECE_UNPLACEABLE;
    errorsParam = -res;
    return errorState;
  }

  // Has to follow prepare, which can set both fields.
  if (dropMirror) mirrorPairs.reset();
  if (keepRotations) checkTransformed = false;

  // Only a successful build gets here and puts the search back to its start, one stack level about
  // to be entered.
  totalTasks = 0;
  finishedTasks = 0;
  parallelRun = false;
  {
    std::lock_guard<std::mutex> lock(workerProgressMutex);
    workerProgress.clear();
  }
  searchFinished = false;
  stateStack.assign(1, LEVEL_ENTER);
  nodeStack.assign(1, 0);
  bitsetSearchDone.store(false);
  errorState = ERR_NONE;
  return errorState;
}

void assembler_1_c::choosePivot(uint8_t resultSym, uint32_t& pivotPart, uint32_t& pivotFirst) const {
  const symmetries_c* sym = problem.puzzle.getGridType()->getSymmetries();
  pivotPart = NONE;
  pivotFirst = NONE;
  uint32_t bestCount = 0, first = 0;
  for (uint32_t p = 0; p < problem.parts.size(); p++) {
    const uint32_t max = problem.getPartMaximum(p);
    // A part without pieces cannot anchor the orientation of an assembly.
    if (max != 0) {
      const uint32_t count = sym->countSymmetryIntersection(resultSym, problem.getPartShape(p)->selfSymmetries());
      const uint32_t bestMax = pivotPart == NONE ? 0 : problem.getPartMaximum(pivotPart);
      // Fewest pieces win, then fewest symmetries shared with the result; on a full tie the
      // earlier part stays.
      if (pivotPart == NONE || max < bestMax || (max == bestMax && count < bestCount)) {
        pivotPart = p;
        pivotFirst = first;
        bestCount = count;
      }
    }
    // Pieces are numbered part by part: maxima 2, 0, 1 choose part 2, whose first piece is number
    // 2.
    first += max;
  }
}

// Pairs each piece that is not its own mirror image with an unpaired piece of the mirrored shape.
// The solver's fields are set only at the end, so an early return leaves them as prepare had them.
void assembler_1_c::findMirrorPairs(uint8_t resultSym, bool ranged, uint32_t pivotFirst) {
  const symmetries_c* sym = problem.puzzle.getGridType()->getSymmetries();
  if (!sym->symmetryContainsMirror(resultSym)) return;

  struct pairing {
    uint32_t part;
    uint32_t partner;
    uint8_t trans;
  };
  std::vector<pairing> pieces;
  // One entry per possible piece, numbered like pivotFirst; 255 marks a piece without a pair.
  for (uint32_t p = 0; p < problem.parts.size(); p++)
    pieces.insert(pieces.end(), problem.getPartMaximum(p), pairing{p, NONE, 255});

  for (uint32_t i = 0; i < pieces.size(); i++) {
    const voxel_c* shape = problem.getPartShape(pieces[i].part);
    if (pieces[i].partner != NONE || sym->symmetryContainsMirror(shape->selfSymmetries())) continue;
    // Earlier pieces are already paired or their own mirror image, so the search starts behind i.
    uint32_t j = i + 1;
    uint8_t trans = 0;
    for (; j < pieces.size(); j++) {
      if (pieces[j].partner != NONE) continue;
      trans = shape->getMirrorTransform(problem.getPartShape(pieces[j].part));
      if (trans != 0) break;
    }
    if (j == pieces.size()) {
      // No partner: without ranged parts no mirrored duplicate can exist.
      if (!ranged) return;
      break;
    }
    pieces[i].partner = j;
    pieces[i].trans = trans;
    pieces[j].partner = i;
    // Computed separately, since the way back need not be the same transformation.
    pieces[j].trans = problem.getPartShape(pieces[j].part)->getMirrorTransform(shape);
  }

  auto mirror = std::make_unique<mirrorInfo_c>();
  for (uint32_t i = 0; i < pieces.size(); i++)
    if (pieces[i].trans != 255) mirror->addPieces(i, pieces[i].partner, pieces[i].trans);
  checkTransformed = true;
  pivotPiece = pivotFirst;
  mirrorPairs = std::move(mirror);
}

bool assembler_1_c::isNewOrientation(const std::vector<std::unique_ptr<voxel_c>>& seen,
                                     const voxel_c* shape) const {
  for (const auto& s : seen)
    if (s->identicalInBB(shape, true)) return false;
  return true;
}

// Adds to seen the orientations that a symmetry of the result makes from one just placed, so
// prepare skips them later. If the result has all 24 rotations of a cube and the pivot has none,
// one of its 24 orientations gets rows.
void assembler_1_c::markPivotOrientations(std::vector<std::unique_ptr<voxel_c>>& seen, uint32_t part,
                                          uint32_t trans, uint8_t resultSym) const {
  const gridType_c* gt = problem.puzzle.getGridType();
  const symmetries_c* sym = gt->getSymmetries();
  for (uint32_t i = 1; i < sym->getNumTransformations(); i++) {
    if (!sym->symmetrieContainsTransformation(resultSym, i)) continue;
    std::unique_ptr<voxel_c> turned(gt->getVoxel(problem.getPartShape(part)));
    if (turned->transform(trans) && turned->transform(i) && isNewOrientation(seen, turned.get()))
      seen.push_back(std::move(turned));
  }
}

int assembler_1_c::prepare(bool rangeFlag, uint32_t rangeMin, uint32_t rangeMax) {
  if (rangeFlag) std::fprintf(stderr, "range optimisation used min %u, max %u\n", rangeMin, rangeMax);

  const voxel_c* result = getResultShape(problem);
  const gridType_c* gt = problem.puzzle.getGridType();
  const symmetries_c* sym = gt->getSymmetries();
  const uint32_t parts = problem.parts.size();
  const uint32_t cellColumns = result->countState(voxel_c::FILLED) + result->countState(voxel_c::VARIABLE);
  GenerateFirstRow(parts + cellColumns + (rangeFlag ? 1 : 0));

  std::vector<uint32_t> voxelColumn(result->getXYZ(), 0);
  uint32_t next = parts + 1;
  for (uint32_t i = 0; i < result->getXYZ(); i++) {
    const int state = result->getState(i);
    if (state == voxel_c::FILLED) {
      voxelColumn[i] = next++;
    } else if (state == voxel_c::VARIABLE) {
      // A variable cell may stay empty, so its minimum is 0 and it is listed as a possible hole.
      colMin[next] = 0;
      holeColumns.push_back(next);
      voxelColumn[i] = next++;
    }
  }
  // One past the last cell column: 3 parts and 27 cells use columns 1 to 30, so this is 31.
  const uint32_t rangeColumn = next;
  if (rangeFlag) {
    colMin[rangeColumn] = rangeMin;
    colMax[rangeColumn] = rangeMax;
  }

  // Symmetry breaking.
  const uint8_t resultSym = result->selfSymmetries();
  uint32_t pivotPart = NONE, pivotFirst = NONE;
  if (resultSym != 0) {
    bool ranged = false;
    for (uint32_t p = 0; p < parts; p++)
      if (problem.getPartMinimum(p) != problem.getPartMaximum(p)) ranged = true;
    choosePivot(resultSym, pivotPart, pivotFirst);
    if (pivotPart != NONE) {
      const uint32_t pivotMax = problem.getPartMaximum(pivotPart);
      const bool left = sym->symmetriesLeft(resultSym, problem.getPartShape(pivotPart)->selfSymmetries());
      if (left || ranged || pivotMax >= 2) {
        checkTransformed = true;
        // Dropping orientations works only for a piece that occurs exactly once in every assembly.
        // With ranged counts or several pieces of the pivot part, no orientation is dropped for
        // symmetry and duplicates are left to the later check.
        if (ranged || pivotMax >= 2) pivotPart = pivotFirst = NONE;
        pivotPiece = pivotFirst;
        mirrorPairs.reset();
      }
    }
    findMirrorPairs(resultSym, ranged, pivotFirst);
  }

  // The orientations of the current part kept so far.
  std::vector<std::unique_ptr<voxel_c>> seen;
  seen.reserve(sym->getNumTransformationsMirror());
  const placementFinder_c finder(problem, result);
  std::vector<long> offsets;
  std::vector<int> positions;
  const long sx = result->getX(), sy = result->getY();

  for (uint32_t p = 0; p < parts; p++) {
    reducePiece.store(p);
    colMax[p + 1] = problem.getPartMaximum(p);
    colMin[p + 1] = problem.getPartMinimum(p);
    const voxel_c* shape = problem.getPartShape(p);
    const uint32_t vol = shape->countState(voxel_c::FILLED);
    // Fixed parts stay out of the range column, because createMatrix has already taken their
    // volume off its bounds.
    const bool rangedPart = rangeFlag && colMin[p + 1] != colMax[p + 1];
    uint32_t placements = 0;
    seen.clear();

    for (uint32_t t = 0; t < sym->getNumTransformations(); t++) {
      std::unique_ptr<voxel_c> turned(gt->getVoxel(shape));
      if (!turned->transform(t) || !isNewOrientation(seen, turned.get())) continue;
      const voxel_c* copy = turned.get();
      // Moving the pointer does not move the shape, so copy stays valid while seen holds it.
      seen.push_back(std::move(turned));
      finder.find(copy, offsets, positions);
      for (size_t k = 0; k + 2 < positions.size(); k += 3) {
        const int x = positions[k], y = positions[k + 1], z = positions[k + 2];
        const uint32_t node = AddPieceNode(p, t, x + copy->getHx(), y + copy->getHy(), z + copy->getHz());
        // Cell index with x running fastest: for sx 4, sy 3 and position (1, 2, 0) it is (0 * 3 +
        // 2) * 4 + 1 = 9.
        const long base = (z * sy + y) * sx + x;
        for (long o : offsets) AddVoxelNode(voxelColumn[base + o], node);
        if (rangedPart) AddRangeNode(rangeColumn, node, vol);
        placements++;
      }
      if (p == pivotPart) markPivotOrientations(seen, p, t, resultSym);
    }

    // A part that may be left out can do without placements; one that is required makes the
    // problem unsolvable.
    if (placements == 0 && colMin[p + 1] != 0) return -int(problem.getShapeIdOfPart(p));
  }
  return 1;
}

void assembler_1_c::getPieceInformation(uint32_t node, uint32_t& part, uint8_t& trans, int32_t& x,
                                        int32_t& y, int32_t& z) const {
  // Finds the last piece node not above the given node, so every node of a row leads to its piece:
  // with piece nodes 31 and 36, node 34 gives 31.
  auto it = std::upper_bound(piecePositions.begin(), piecePositions.end(), node,
                             [](uint32_t n, const piecePosition& p) { return n < p.node; });
  // Headers lie below the first piece node and have no entry to step back to.
  if (it == piecePositions.begin())
    zx_te("getPieceInformation: no piece position for node", std::source_location::current());
  --it;
  part = it->part;
  trans = it->transformation;
  x = it->x;
  y = it->y;
  z = it->z;
}

bool assembler_1_c::canPlace(const voxel_c* shape, int32_t x, int32_t y, int32_t z) const {
  if (!shape->onGrid(x, y, z)) return false;
  const voxel_c* result = getResultShape(problem);
  const auto resultIndex = [&](unsigned cx, unsigned cy, unsigned cz) {
    return result->getIndex(x + cx, y + cy, z + cz);
  };
  for (unsigned cz = shape->bbMinZ(); cz <= shape->bbMaxZ(); cz++)
    for (unsigned cy = shape->bbMinY(); cy <= shape->bbMaxY(); cy++)
      for (unsigned cx = shape->bbMinX(); cx <= shape->bbMaxX(); cx++) {
        const unsigned idx = resultIndex(cx, cy, cz);
        if (shape->getState(cx, cy, cz) == voxel_c::FILLED && result->getState(idx) == voxel_c::EMPTY)
          return false;
      }
  // Colours are checked over the whole bounding box, not just its filled cells; the shift drops
  // the two low bits of the stored result value.
  for (unsigned cz = shape->bbMinZ(); cz <= shape->bbMaxZ(); cz++)
    for (unsigned cy = shape->bbMinY(); cy <= shape->bbMaxY(); cy++)
      for (unsigned cx = shape->bbMinX(); cx <= shape->bbMaxX(); cx++)
        if (!problem.placementAllowed(shape->getColor(cx, cy, cz), result->get(resultIndex(cx, cy, cz)) >> 2))
          return false;
  return true;
}

void assembler_1_c::checkForTransformedAssemblies(uint32_t pivot, std::unique_ptr<mirrorInfo_c> mirror) {
  checkTransformed = true;
  pivotPiece = pivot;
  mirrorPairs = std::move(mirror);
}

namespace {

void checkLinks(const char* what, uint32_t node, uint32_t back) {
  if (back != node) std::printf("%s %u\n", what, node);
}

}  // namespace

void printMatrix(const std::vector<uint32_t>& up, const std::vector<uint32_t>& down,
                 const std::vector<uint32_t>& left, const std::vector<uint32_t>& right,
                 const std::vector<uint32_t>& colCount, const std::vector<uint32_t>& weight,
                 const std::vector<uint32_t>& colMin, const std::vector<uint32_t>& colMax) {
  std::vector<uint32_t> columns;
  unsigned long checked = 0;
  uint32_t col = 0;
  // Follows the header ring from the root, so columns unlinked from it are neither checked nor
  // printed.
  do {
    checkLinks("lr", col, left[right[col]]);
    checkLinks("rl", col, right[left[col]]);
    checked++;
    uint32_t n = col;
    do {
      checkLinks("ud", n, up[down[n]]);
      checkLinks("du", n, down[up[n]]);
      if (n != col) {
        checkLinks("lr", n, left[right[n]]);
        checkLinks("rl", n, right[left[n]]);
        checked++;
      }
      n = down[n];
    } while (n != col);
    if (col != 0) columns.push_back(col);
    col = right[col];
  } while (col != 0);
  std::printf("checked %lu nodes for consistency\n", checked);

  for (uint32_t c : columns) std::printf(" %3u", c);
  std::printf("\n");
  for (const std::vector<uint32_t>* v : {&colMin, &colMax}) {
    for (uint32_t c : columns) std::printf(" %3u", (*v)[c]);
    std::printf("\n");
  }

  // One line per row, rows in the order of their first node.
  std::vector<bool> printed(left.size(), false);
  // colMin has one entry per header, so its size is the number of the first row node.
  for (uint32_t r = colMin.size(); r < left.size(); r++) {
    if (printed[r]) continue;
    std::vector<uint32_t> values(colMin.size(), 0);
    uint32_t n = r;
    do {
      printed[n] = true;
      values[colCount[n]] = weight[n];
      n = right[n];
    } while (n != r);
    for (uint32_t c : columns) std::printf(" %3u", values[c]);
    std::printf("\n");
  }
}
