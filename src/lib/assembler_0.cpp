/*
 * Turns a problem into an exact-cover matrix and searches it: a row is one placement of one piece,
 * a column is a piece or a cell of the result. createMatrix has to succeed first; it checks the
 * cell counts, and prepare then links the rows. reduce may shrink the matrix before assemble
 * chooses between the parallel, bitset and iterative searches. The vectors left, right, upDown and
 * colCount are shared by building, reduction and search, so covering must be undone in reverse
 * order. The iterative search keeps its choices in rows, columns and pos, and full covers pass
 * through handleSolution, which filters rotated and repeated assemblies before the callback sees
 * them.
 */
#include "assembler_0.h"

#include "assembler_0_links.h"
#include "assembly.h"
#include "assertion.h"
#include "gridtype.h"
#include "placementfinder.h"
#include "problem.h"
#include "puzzle.h"
#include "symmetries.h"
#include "threadbudget.h"
#include "voxel.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <unordered_map>

namespace {

constexpr uint64_t fnvBasis = 0xcbf29ce484222325ULL;
constexpr uint64_t fnvPrime = 0x100000001b3ULL;

/* One step of 64-bit FNV-1a over a whole value. */
uint64_t fnvAdd(uint64_t h, uint64_t value) { return (h ^ value) * fnvPrime; }

const symmetries_c* symmetriesOf(const problem_c& problem) {
  return problem.puzzle.getGridType()->getSymmetries();
}

/* A list of turned shapes that owns them. */
class orientationCache {
public:
  explicit orientationCache(size_t room) { shapes.reserve(room); }
  // Copying is off because the destructor deletes the raw pointers; a second list with the same
  // pointers would delete them twice.
  orientationCache(const orientationCache&) = delete;
  orientationCache& operator=(const orientationCache&) = delete;
  ~orientationCache() {
    for (voxel_c* v : shapes) delete v;
  }

  // Compares against the stored shapes one after the other. The list stays short because prepare
  // adds only shapes for which this returned false.
  bool contains(const voxel_c* shape) const {
    for (const voxel_c* v : shapes)
      if (v->identicalInBB(shape, true)) return true;
    return false;
  }
  // Takes over ownership, so callers pass a pointer they have released.
  void add(voxel_c* shape) { shapes.push_back(shape); }

private:
  std::vector<voxel_c*> shapes;
};

/* A copy of shape turned by t1 and then by t2 (when t2 < 255), or null when a
 * turn fails.
 */
std::unique_ptr<voxel_c> turnedCopy(const voxel_c* shape, unsigned t1, unsigned t2 = 255) {
  // The turns work in place on this copy and leave the part's own shape untouched. When a turn
  // fails, the unique_ptr frees the copy.
  std::unique_ptr<voxel_c> copy(shape->getGridType()->getVoxel(shape));
  if (!copy->transform(t1)) return nullptr;
  if (t2 != 255 && !copy->transform(t2)) return nullptr;
  return copy;
}

}  // namespace

/* ---------------------------------------------------------------- setup */

assembler_0_c::assembler_0_c(const problem_c& problem)
    : problem(problem),
      running(false),
      pos(0),
      holes(0),
      optionalStart(0),
      optionalHead(0),
      pieces(0),
      avoidTransformedAssemblies(false),
      avoidTransformedPivot(0),
      debug(false),
      finishedFraction(0),
      doneWeight(0),
      stoppedParallel(false),
      finished(false) {
  reportedHashes.max_load_factor(1.0f);
}

// Defined here because deleting through the unique_ptr to mirrorInfo_c needs the complete type,
// and the header only forward-declares it.
assembler_0_c::~assembler_0_c() = default;

// Accepts a part only when its minimum equals its maximum and that is 0 or 1. A range of 0 to 1 is
// refused, and so is a part used exactly twice.
bool assembler_0_c::canHandle(const problem_c& problem) {
  for (unsigned p = 0; p < problem.parts.size(); p++)
    if (problem.getPartMaximum(p) > 1 || problem.getPartMinimum(p) != problem.getPartMaximum(p)) return false;
  return true;
}

// The result is returned and also kept in errorState, which assemble, debug_step and getRunThreads
// consult before they touch the matrix.
assembler_c::errState assembler_0_c::createMatrix(bool dropMirror, bool keepRotations, bool complete) {
  zx_assert(problem.resultValid());
  this->complete = complete;
  savedTasks.clear();
  doneWeight = 0;

  for (unsigned p = 0; p < problem.parts.size(); p++)
    if (problem.getPartMaximum(p) > 1 || problem.getPartMaximum(p) != problem.getPartMinimum(p))
      return errorState = ERR_UNHANDLED_DEFINITIONS;

  const voxel_c* result = getResultShape(problem);
  pieces = problem.getNumberOfPieces();
  const long variable = result->countState(voxel_c::VARIABLE);
  const long filled = result->countState(voxel_c::FILLED);
  // With 3 pieces, 20 filled and 4 variable cells, the piece columns are 1 to 3, the filled cells
  // 4 to 23, optionalStart is 24, the variable cells are 24 to 27 and optionalHead is 28.
  optionalStart = filled + pieces + 1;
  optionalHead = variable + filled + pieces + 1;

  // Parts with maximum 0 add no piece, so their cells do not count either.
  long c = variable + filled;
  for (unsigned p = 0; p < problem.parts.size(); p++)
    if (problem.getPartMaximum(p) == 1) c -= problem.getPartShape(p)->countState(voxel_c::FILLED);

  // At this point c is the number of result cells that stay empty. Filled cells must be covered,
  // so holes can lie only in variable cells and c has to be between 0 and variable. With 24 cells
  // of which 4 are variable, 22 piece cells give 2 holes, 25 are one too many, and 19 leave 5
  // holes, one more than allowed.
  if (c < 0) {
    errorsParam = -c;
    return errorState = ERR_TOO_MANY_UNITS;
  }
  if (c > variable) {
    errorsParam = c - variable;
    return errorState = ERR_TOO_FEW_UNITS;
  }
  holes = c;
  rows.assign(pieces, 0);
  columns.assign(pieces, 0);

  const int r = prepare();
  // prepare returns 1 or the negated shape id of the first piece without a placement. A shape id
  // of 0 comes back as 0, so zero has to count as failure too.
  if (r <= 0) {
    errorsParam = -r;
    return errorState = ERR_PIECE_UNPLACEABLE;
  }

  pos = 0;
  iterations = 0;
  totalTasks = 0;
  finishedTasks = 0;
  finishedFraction = 0;
  finished = false;

  // These two switches must follow prepare, which sets both members through
  // checkForTransformedAssemblies and would overwrite an earlier reset.
  if (dropMirror) avoidTransformedMirror.reset();
  if (keepRotations) avoidTransformedAssemblies = false;
  return errorState = ERR_NONE;
}

/* The part of every piece; parts with maximum 0 have no piece. */
static std::vector<unsigned> partsOfPieces(const problem_c& problem) {
  // The index in this list is the piece number. It matches the numbering in prepare because both
  // walk the parts in order and skip those with maximum 0.
  std::vector<unsigned> parts;
  for (unsigned p = 0; p < problem.parts.size(); p++)
    if (problem.getPartMaximum(p) == 1) parts.push_back(p);
  return parts;
}

// Picks the piece that shares the fewest symmetries with the result. On a tie the first one wins:
// counts of 4, 1 and 1 give piece 1.
unsigned assembler_0_c::choosePivot(unsigned char resultSym) const {
  const symmetries_c* sym = symmetriesOf(problem);
  const std::vector<unsigned> parts = partsOfPieces(problem);
  unsigned pivot = 0;
  unsigned best = std::numeric_limits<unsigned>::max();
  for (unsigned piece = 0; piece < parts.size(); piece++) {
    const unsigned count =
        sym->countSymmetryIntersection(resultSym, problem.getPartShape(parts[piece])->selfSymmetries());
    if (count < best) {
      best = count;
      pivot = piece;
    }
  }
  return pivot;
}

// Pairs pieces that are mirror images of each other and registers the pairs for the check in
// handleSolution. It gives up with false, registering nothing, as soon as one piece finds no
// partner. Pieces with a mirror symmetry of their own need none and stay unpaired.
bool assembler_0_c::pairMirrorPieces(unsigned pivot) {
  const symmetries_c* sym = symmetriesOf(problem);
  const std::vector<unsigned> parts = partsOfPieces(problem);
  constexpr unsigned none = std::numeric_limits<unsigned>::max();
  std::vector<unsigned> partner(parts.size(), none);
  std::vector<unsigned char> transformation(parts.size(), 255);

  for (unsigned k = 0; k < parts.size(); k++) {
    if (partner[k] != none) continue;
    const voxel_c* shapeK = problem.getPartShape(parts[k]);
    if (sym->symmetryContainsMirror(shapeK->selfSymmetries())) continue;
    // Starting behind k is enough: earlier pieces either have a mirror symmetry or already have a
    // partner.
    unsigned u = k + 1;
    for (; u < parts.size(); u++)
      if (partner[u] == none && shapeK->getMirrorTransform(problem.getPartShape(parts[u])) != 0) break;
    // One chiral piece without a mirror partner: mirrored assemblies cannot be folded.
    if (u == parts.size()) return false;
    const voxel_c* shapeU = problem.getPartShape(parts[u]);
    partner[k] = u;
    transformation[k] = shapeK->getMirrorTransform(shapeU);
    partner[u] = k;
    // The way back is asked for separately, since the transformation from U to K need not be the
    // one from K to U.
    transformation[u] = shapeU->getMirrorTransform(shapeK);
  }

  auto mirror = std::make_unique<mirrorInfo_c>();
  for (unsigned k = 0; k < parts.size(); k++)
    if (partner[k] != none) mirror->addPieces(k, partner[k], transformation[k]);
  // Replaces what an earlier call without mirror pairs may have stored; the pivot is the same in
  // both calls.
  checkForTransformedAssemblies(pivot, std::move(mirror));
  return true;
}

// Adds one row for each position the finder returns. The piece node has to come first and the cell
// nodes directly after it, because positionOfNode finds a row by its first index.
void assembler_0_c::addPlacementRows(unsigned piece, unsigned tran, const voxel_c* turned,
                                     const placementFinder_c& finder, const std::vector<unsigned>& cellColumn) {
  std::vector<long> offsets;
  std::vector<int> positions;
  finder.find(turned, offsets, positions);
  const voxel_c* result = getResultShape(problem);
  const long sx = result->getX(), sy = result->getY();
  // positions is a flat list of x, y, z triples.
  for (size_t i = 0; i < positions.size(); i += 3) {
    const int x = positions[i], y = positions[i + 1], z = positions[i + 2];
    // The recorded position includes the shape's own getHx, getHy and getHz, while the cell lookup
    // below uses the position as found.
    const unsigned node = AddPieceNode(piece, tran, x + turned->getHx(), y + turned->getHy(), z + turned->getHz());
    // Cells are numbered with x running fastest, then y, then z. In a result with sx 4 and sy 3,
    // position (1, 2, 1) gives (1 * 3 + 2) * 4 + 1 = 21, and an offset of 1 is the next cell in x.
    const long base = (z * sy + y) * sx + x;
    for (long offset : offsets) AddVoxelNode(cellColumn[base + offset], node);
  }
}

// Fills the matrix and returns 1, or zero or less when a piece cannot be placed. The pivot must be
// known before the rows are built, as it gets fewer of them.
int assembler_0_c::prepare() {
  const voxel_c* result = getResultShape(problem);
  const symmetries_c* sym = symmetriesOf(problem);

  // Column of every result cell: filled cells first, variable cells after.
  std::vector<unsigned> cellColumn(result->getXYZ(), 0);
  unsigned nextFilled = pieces + 1, nextVariable = optionalStart;
  // Cells that are neither filled nor variable keep 0, the index of the root header, so
  // addPlacementRows relies on the finder offering no position that covers one.
  for (unsigned i = 0; i < result->getXYZ(); i++) {
    const int state = result->getState(i);
    if (state == voxel_c::FILLED) cellColumn[i] = nextFilled++;
    if (state == voxel_c::VARIABLE) cellColumn[i] = nextVariable++;
  }

  const unsigned char resultSym = result->selfSymmetries();
  // Testing pieces as well keeps parts[pivot] below from reading an empty list.
  const bool hasPivot = resultSym != 0 && pieces > 0;
  unsigned pivot = 0;
  if (hasPivot) {
    pivot = choosePivot(resultSym);
    const std::vector<unsigned> parts = partsOfPieces(problem);
    if (sym->symmetriesLeft(resultSym, problem.getPartShape(parts[pivot])->selfSymmetries()))
      checkForTransformedAssemblies(pivot, nullptr);
    // Has to come after the check above, because a successful pairing stores the mirror pairs and
    // the other call would replace them with null.
    if (sym->symmetryContainsMirror(resultSym)) pairMirrorPieces(pivot);
  }

  // The headers must exist before the first row, since a new node takes the current size of left
  // as its index.
  GenerateFirstRow();

  const placementFinder_c finder(problem, result);
  const unsigned rotations = sym->getNumTransformations();
  unsigned piece = 0;
  for (unsigned p = 0; p < problem.parts.size(); p++) {
    if (problem.getPartMaximum(p) == 0) continue;
    reducePiece = p;
    const voxel_c* shape = problem.getPartShape(p);
    orientationCache cache(sym->getNumTransformationsMirror());
    const size_t rowsBefore = piecePositions.size();

    for (unsigned t = 0; t < rotations; t++) {
      std::unique_ptr<voxel_c> turned = turnedCopy(shape, t);
      // A turn that looks like an earlier one would only repeat its rows. A piece that looks the
      // same after every turn therefore gets rows for a single orientation.
      if (!turned || cache.contains(turned.get())) continue;
      addPlacementRows(piece, t, turned.get(), finder, cellColumn);
      cache.add(turned.release());

      // Orientations that a rotation of the result maps onto this one get no rows.
      if (!hasPivot || piece != pivot) continue;
      // Images are put into the cache without rows, so the outer loop skips them when it reaches
      // them. If one extra rotation maps the result onto itself and the pivot has 24 distinct
      // orientations, they fall into pairs and 12 get rows.
      for (unsigned i = 1; i < rotations; i++) {
        if (!sym->symmetrieContainsTransformation(resultSym, i)) continue;
        std::unique_ptr<voxel_c> image = turnedCopy(shape, t, i);
        if (image && !cache.contains(image.get())) cache.add(image.release());
      }
    }
    if (piecePositions.size() == rowsBefore) return -static_cast<int>(problem.getShapeIdOfPart(p));
    piece++;
  }
  return 1;
}

// Sets up two separate rings of headers: 0 to optionalStart - 1 for the required columns, and
// optionalStart to optionalHead for the optional ones. Columns start empty, with up and down
// pointing at themselves. With no variable cells, optionalHead is the only member of its ring.
void assembler_0_c::GenerateFirstRow() {
  const unsigned headers = optionalHead + 1;
  left.resize(headers);
  right.resize(headers);
  upDown.resize(2 * headers);
  // colCount has two meanings: for a header it is the number of rows in the column, for a row node
  // it is the index of its column.
  colCount.assign(headers, 0);
  for (unsigned i = 0; i < headers; i++) {
    left[i] = i - 1;
    right[i] = i + 1;
    upDown[2 * i] = upDown[2 * i + 1] = i;
  }
  // Closes the first ring and also replaces the wrapped value that i - 1 gave for i = 0.
  left[0] = optionalStart - 1;
  right[optionalStart - 1] = 0;
  left[optionalStart] = optionalHead;
  right[optionalHead] = optionalStart;
}

// Appends node n to column col. n must be the node just added to left and right, because upDown
// and colCount grow by push_back and all four have to stay in step.
void assembler_0_c::linkAtBottom(unsigned n, unsigned col) {
  upDown.push_back(upDown[2 * col]);
  upDown.push_back(col);
  // The old last node is read through the header, so this must run before the next line makes n
  // the last one. In an empty column the header itself is that last node.
  upDown[2 * upDown[2 * col] + 1] = n;
  upDown[2 * col] = n;
  colCount.push_back(col);
  colCount[col]++;
}

// Starts a row as a ring of one node. Coordinates arrive as unsigned and are cast back, so a
// position of -1 survives the round trip.
unsigned assembler_0_c::AddPieceNode(unsigned piece, unsigned tran, unsigned x, unsigned y, unsigned z) {
  const unsigned n = left.size();
  left.push_back(n);
  right.push_back(n);
  linkAtBottom(n, piece + 1);
  // Node indices only grow, which keeps piecePositions sorted for the binary search in
  // positionOfNode.
  piecePositions.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z),
                            static_cast<uint8_t>(tran), n, piece});
  return n;
}

// Inserts the node left of the piece node, which is the end of the row's ring. The old neighbour's
// right link is set before left[pieceNode] changes, as it is found through that entry.
void assembler_0_c::AddVoxelNode(unsigned col, unsigned pieceNode) {
  const unsigned n = left.size();
  left.push_back(left[pieceNode]);
  right.push_back(pieceNode);
  right[left[pieceNode]] = n;
  left[pieceNode] = n;
  linkAtBottom(n, col);
}

/* ------------------------------------------------------- link primitives */

void assembler_0_c::cover(unsigned col) { linkView(left, right, upDown, colCount).cover(col); }

// Restores the matrix only if columns are uncovered in the reverse of the order in which they were
// covered.
void assembler_0_c::uncover(unsigned col) { linkView(left, right, upDown, colCount).uncover(col); }

void assembler_0_c::cover_row(unsigned node) { linkView(left, right, upDown, colCount).coverRow(node); }

void assembler_0_c::uncover_row(unsigned node) { linkView(left, right, upDown, colCount).uncoverRow(node); }

/* ------------------------------------------------------------- queries */

const assembler_0_c::PiecePosition& assembler_0_c::positionOfNode(unsigned node) const {
  // Finds the first record that starts behind node; the one before it owns the row. With rows
  // starting at 29 and 34, node 33 stops at 34 and yields the record of 29.
  auto it = std::upper_bound(piecePositions.begin(), piecePositions.end(), node,
                             [](unsigned n, const PiecePosition& p) { return n < p.node; });
  // Header indices lie below the first row, so a header passed by mistake ends here.
  if (it == piecePositions.begin())
    zx_te("getPieceInformation: no piece position for node", std::source_location::current());
  return *(it - 1);
}

unsigned assembler_0_c::getPieceInformation(unsigned node, unsigned char* tran, int* x, int* y, int* z,
                                            unsigned* piece) const {
  const PiecePosition& p = positionOfNode(node);
  *tran = p.transformation;
  *x = p.x;
  *y = p.y;
  *z = p.z;
  *piece = p.piece;
  return p.piece;
}

// Tests a shifted piece cell by cell over its bounding box. A filled cell may not land on an empty
// result cell, and placementAllowed is asked for cells the piece leaves empty as well.
bool assembler_0_c::canPlace(const voxel_c* piece, int x, int y, int z) const {
  if (!piece->onGrid(x, y, z)) return false;
  const voxel_c* result = getResultShape(problem);
  for (unsigned pz = piece->bbMinZ(); pz <= piece->bbMaxZ(); pz++)
    for (unsigned py = piece->bbMinY(); py <= piece->bbMaxY(); py++)
      for (unsigned px = piece->bbMinX(); px <= piece->bbMaxX(); px++) {
        // getIndex checks that the moved cell lies inside the result's box.
        const voxel_type r = result->get(result->getIndex(px + x, py + y, pz + z));
        const voxel_type v = piece->get(px, py, pz);
        if (voxel_c::stateOf(v) == voxel_c::FILLED && voxel_c::stateOf(r) == voxel_c::EMPTY) return false;
        if (!problem.placementAllowed(v >> 2, r >> 2)) return false;
      }
  return true;
}

// Takes over the mirror pairs; null means that none are registered.
void assembler_0_c::checkForTransformedAssemblies(unsigned pivot, std::unique_ptr<mirrorInfo_c> mirror) {
  avoidTransformedAssemblies = true;
  avoidTransformedPivot = pivot;
  avoidTransformedMirror = std::move(mirror);
}

// Answers 1 when not at the root because assemble starts the parallel search only from there.
uint32_t assembler_0_c::getRunThreads() const {
  if (!atRoot() || errorState != ERR_NONE) return 1;
  return std::max(1u, getEffectiveThreads());
}

bool assembler_0_c::willRunParallel(unsigned t) const { return t >= 2 && atRoot() && errorState == ERR_NONE; }

uint32_t assembler_0_c::getPiecePlacementCount(unsigned piece) const {
  zx_assert(piece < pieces);
  // Piece p owns column p + 1. The count drops when reduction removes rows.
  return colCount[piece + 1];
}

// Walks delta steps down or up the piece's column, starting from its first placement when node is
// 0. The column is a ring that includes its header, so delta must stay within the placements:
// landing on the header makes the lookup fail.
uint32_t assembler_0_c::getPiecePlacement(unsigned node, int delta, unsigned piece, unsigned char* tran, int* x,
                                          int* y, int* z) const {
  zx_assert(piece < pieces);
  if (node == 0) node = down(piece + 1);
  for (; delta > 0; delta--) node = down(node);
  for (; delta < 0; delta++) node = up(node);
  unsigned pi;
  getPieceInformation(node, tran, x, y, z, &pi);
  zx_assert(pi == piece);
  return node;
}

std::unique_ptr<assembly_c> assembler_0_c::getAssembly() { return buildAssembly(rows.data(), pos); }

/* ------------------------------------------------------------ reporting */

std::unique_ptr<assembly_c> assembler_0_c::buildAssembly(const unsigned* rows, unsigned count) const {
  auto a = std::make_unique<assembly_c>(symmetriesOf(problem));
  // A depth above pieces marks an exhausted search, which has no placements to show.
  if (count > pieces) {
    for (unsigned i = 0; i < pieces; i++) a->addNonPlacement();
    return a;
  }
  // Rows come in the order the search chose them, but the assembly takes its placements in piece
  // order. With 3 pieces and only piece 2 placed, the result is two non-placements followed by one
  // placement.
  std::vector<const PiecePosition*> placed(pieces, nullptr);
  for (unsigned d = 0; d < count; d++) {
    const PiecePosition& p = positionOfNode(rows[d]);
    placed[p.piece] = &p;
  }
  for (const PiecePosition* p : placed) {
    if (p)
      a->addPlacement(p->transformation, p->x, p->y, p->z);
    else
      a->addNonPlacement();
  }
  return a;
}

// Building, the rotation test and the hash run before the lock, so threads wait for each other
// only while they register and deliver a result.
void assembler_0_c::handleSolution(const unsigned* rows, unsigned count, std::stop_token token) {
  if (callback == nullptr) return;
  std::unique_ptr<assembly_c> a = buildAssembly(rows, count);
  if (avoidTransformedAssemblies &&
      a->smallerRotationExists(problem, avoidTransformedPivot, avoidTransformedMirror.get(), complete))
    return;
  const uint64_t h = assemblyHash(*a, pieces);

  std::lock_guard<std::mutex> lock(reportMutex);
  // Checked under the lock, so a thread that waited while another one's callback ended the search
  // does not report afterwards.
  if (token.stop_requested()) return;
  // insert tells whether the hash is new, so an assembly met twice reaches the callback once.
  if (!reportedHashes.insert(h).second) return;
  if (!callback->assembly(std::move(a))) stop();
}

void assembler_0_c::solution(std::stop_token token) { handleSolution(rows.data(), pos, token); }

/* --------------------------------------------------------------- search */

void assembler_0_c::assemble(assembler_cb* cb) {
  debug = false;
  // Without a built matrix there is nothing to search.
  if (errorState != ERR_NONE || left.empty()) return;
  // A stop source stays stopped once triggered, so each run needs a fresh token.
  const std::stop_token token = freshStopToken();
  callback = cb;

  const unsigned t = getEffectiveThreads();
  if (t >= 2 && atRoot()) {
    parallelMultiSearch(t);
    return;
  }
  totalTasks = 0;
  finishedTasks = 0;
  finishedFraction = 0;
  const BudgetGuard slot(cb != nullptr ? cb->threadBudget() : nullptr, token);
  // With a callback the search runs only if the guard got its slot; without one no slot is needed.
  if (cb == nullptr || slot.acquired) {
    if (canUseSimd())
      simdSearch();
    else
      iterativeMultiSearch();
  }
}

// Advances the iterative search by a limited number of steps without reporting. With steps = 1 the
// loop takes one step and leaves at the counter test of the next round.
void assembler_0_c::debug_step(unsigned long steps) {
  debug = true;
  debugSteps = static_cast<int32_t>(steps);
  callback = nullptr;
  freshStopToken();
  // A failed or missing matrix has no stack to walk.
  if (errorState != ERR_NONE || left.empty()) return;
  iterativeMultiSearch();
}

bool assembler_0_c::tooManyHoles() { return linkView(left, right, upDown, colCount).tooManyHoles(optionalHead, holes); }

// The position lives entirely in the members, so a search that was stopped or stepped goes on from
// the same place at the next call.
void assembler_0_c::iterativeMultiSearch() {
  savedTasks.clear();
  stoppedParallel = false;
  std::stop_token token;
  {
    std::lock_guard<std::mutex> lock(stopMutex);
    token = stopSource.get_token();
  }
  running = true;
  // Clears running however the function is left, which is what stopped() reads.
  const flagReset clearRunning(running);
  const linkView links(left, right, upDown, colCount);

  while (true) {
    if (token.stop_requested()) return;
    if (pos > pieces) break;
    // An empty required list means that all pieces and filled cells are covered. Variable cells
    // may still be open; they are the holes.
    if (right[0] == 0) handleSolution(rows.data(), pos, token);
    if (debug) {
      if (debugSteps <= 0) break;
      debugSteps--;
    }
    if (pos == pieces) {
      // A problem without pieces has its one (empty) assembly and no level to go back to.
      if (pos == 0) {
        pos = pieces + 1;
        break;
      }
      // At full depth there is nothing left to choose, so the step below continues with the last
      // level.
      pos--;
    }
    // A separate load and store is enough while a single thread counts; other threads can still
    // read a whole value.
    iterations.store(iterations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);

    links.step(rows.data(), columns.data(), pos, optionalHead, holes);
  }

  // Only an exhausted search counts as finished, not one that was stopped or stepped.
  if (!token.stop_requested() && !debug) finished = true;
}

/* ------------------------------------------------------------ reduction */

void assembler_0_c::remove_row(unsigned node) {
  unsigned n = node;
  do {
    upDown[2 * up(n) + 1] = down(n);
    upDown[2 * down(n)] = up(n);
    colCount[colCount[n]]--;
    n = right[n];
  } while (n != node);
}

// Works only while the neighbours are those of the removal, so several rows must come back in
// reverse order.
void assembler_0_c::reinsert_row(unsigned node) {
  unsigned n = node;
  do {
    colCount[colCount[n]]++;
    upDown[2 * up(n) + 1] = n;
    upDown[2 * down(n)] = n;
    n = right[n];
  } while (n != node);
}

// Takes the header out of its ring and the column's nodes out of their rows, so later covers of
// those rows no longer meet this column.
void assembler_0_c::remove_column(unsigned col) {
  right[left[col]] = right[col];
  left[right[col]] = left[col];
  for (unsigned r = down(col); r != col; r = down(r)) {
    right[left[r]] = right[r];
    left[right[r]] = left[r];
  }
}

bool assembler_0_c::checkmatrix() { return tooManyHoles(); }

// Covers the other columns of a row, but not node's own, which the caller must have covered. If a
// required column outside the row runs out of rows, it undoes its covers and returns false; on
// true the caller has to undo them.
bool assembler_0_c::try_cover_row(unsigned node, unsigned* mark) {
  std::fill(mark, mark + optionalHead, 0u);
  // The row's own columns may become empty, so they are marked as exempt. mark needs optionalHead
  // entries.
  for (unsigned n = right[node]; n != node; n = right[n]) mark[colCount[n]] = 1;
  for (unsigned n = right[node]; n != node; n = right[n]) {
    cover(colCount[n]);
    for (unsigned c = right[0]; c != 0; c = right[c]) {
      if (mark[c] != 0 || colCount[c] != 0) continue;
      // Walks back to the left, which is the reverse of the cover order. If covering column 5
      // after column 2 empties column 7, then 5 is uncovered first and 2 after it.
      for (unsigned m = n; m != node; m = left[m]) uncover(colCount[m]);
      return false;
    }
  }
  return true;
}

// Counts for each column how many rows of col also cover it; col itself stays 0. Rows {1, 4, 5}
// and {1, 4, 6} of column 1 give 2 for column 4, equal to the column's size, so all its rows cover
// 4.
void assembler_0_c::countSharedColumns(unsigned col, std::vector<unsigned>& counter) const {
  std::fill(counter.begin(), counter.end(), 0u);
  for (unsigned r = down(col); r != col; r = down(r))
    for (unsigned n = right[r]; n != r; n = right[n]) counter[colCount[n]]++;
}

// Returns a snapshot, so callers can unlink columns while they go through it.
std::vector<unsigned> assembler_0_c::requiredColumns() const {
  std::vector<unsigned> list;
  for (unsigned c = right[0]; c != 0; c = right[c]) list.push_back(c);
  return list;
}

// The nodes must stand for different rows, or the counts would drop twice. Callers ensure this by
// collecting them from one column.
unsigned assembler_0_c::removeRows(const std::vector<unsigned>& nodes) {
  for (unsigned node : nodes) remove_row(node);
  return nodes.size();
}

/* A row of column d that has no node in column b. */
bool assembler_0_c::rowMissesColumn(unsigned node, unsigned b) const {
  for (unsigned n = right[node]; n != node; n = right[n])
    if (colCount[n] == b) return false;
  return true;
}

unsigned assembler_0_c::removeDominatedRows(std::vector<unsigned>& counter) {
  unsigned removed = 0;
  for (unsigned b : requiredColumns()) {
    countSharedColumns(b, counter);
    // The rows removed below do not contain b, so m and counter stay valid for the whole inner
    // loop. An empty b gives m = 0, matches every column and clears all rows, as no solution can
    // cover b.
    const unsigned m = colCount[b];
    // Every row of b also covers d, so rows of d without b can never be chosen.
    for (unsigned d : requiredColumns()) {
      if (counter[d] != m) continue;
      std::vector<unsigned> doomed;
      for (unsigned r = down(d); r != d; r = down(r))
        if (rowMissesColumn(r, b)) doomed.push_back(r);
      removed += removeRows(doomed);
    }
  }
  return removed;
}

// Tries each placement of the piece on its own and removes those that empty another required
// column or leave too many holes. Returns whether anything was removed, so reduce knows to go
// round again.
bool assembler_0_c::testPiecePlacements(unsigned piece, std::vector<unsigned>& mark, unsigned& removed) {
  const unsigned col = piece + 1;
  cover(col);
  std::vector<unsigned> doomed;
  for (unsigned f = down(col); f != col; f = down(f)) {
    if (!try_cover_row(f, mark.data())) {
      doomed.push_back(f);
      continue;
    }
    if (tooManyHoles()) doomed.push_back(f);
    uncover_row(f);
  }
  uncover(col);
  // Removal waits until the column is uncovered: while it is covered, the piece's rows are already
  // unlinked from their other columns and would be counted down twice.
  removed += removeRows(doomed);
  return !doomed.empty();
}

bool assembler_0_c::removeForeignRows(unsigned piece, std::vector<unsigned>& counter, unsigned& removed) {
  const unsigned col = piece + 1;
  // Only rows of other pieces are removed below, so this count stays right throughout. If a piece
  // has 4 placements and all cover column 7, the count for 7 is 4 and other pieces lose their rows
  // there.
  countSharedColumns(col, counter);
  const unsigned m = colCount[col];
  bool changed = false;
  // Every placement of the piece covers l, so no other piece may cover it.
  for (unsigned l : requiredColumns()) {
    if (counter[l] != m) continue;
    std::vector<unsigned> doomed;
    for (unsigned r = down(l); r != l; r = down(r))
      if (positionOfNode(r).piece != piece) doomed.push_back(r);
    removed += removeRows(doomed);
    changed = changed || !doomed.empty();
  }
  return changed;
}

// Repeats the tests until a whole pass over the pieces removes nothing, since a removed row can
// make other placements impossible. clumpify runs again at the end because removed rows can make
// more columns equal.
void assembler_0_c::reduce() {
  reducePiece = 0;
  // Serves as counter and as mark; each helper clears it before use.
  std::vector<unsigned> scratch(optionalHead, 0);

  unsigned removed = removeDominatedRows(scratch);
  const unsigned c1 = clumpify();

  bool changed = true;
  while (changed) {
    changed = false;
    for (unsigned p = 0; p < pieces; p++) {
      reducePiece = p;
      // A piece left without rows lost its column to clumpify; covering an
      // unlinked column would splice it back into the list.
      if (right[left[p + 1]] != p + 1) continue;
      // The call stands before the || so that it runs even when changed is already true.
      changed = testPiecePlacements(p, scratch, removed) || changed;
      changed = removeForeignRows(p, scratch, removed) || changed;
    }
  }

  const unsigned c2 = clumpify();
  fprintf(stderr, "removed %u rows and %u columns\n", removed, c1 + c2);
}

// Of several required columns covered by exactly the same rows, only the first is kept, as
// covering one covers the others. Two columns without rows are equal too; one remains and still
// shows that there is no solution.
unsigned assembler_0_c::clumpify() {
  struct kept {
    unsigned column;
    std::vector<size_t> signature;
  };
  std::unordered_map<uint64_t, std::vector<kept>> byHash;
  byHash.max_load_factor(1.0f);
  unsigned removed = 0;

  for (unsigned col : requiredColumns()) {
    std::vector<size_t> signature;
    for (unsigned r = down(col); r != col; r = down(r))
      signature.push_back(&positionOfNode(r) - piecePositions.data());
    uint64_t h = fnvBasis;
    for (size_t index : signature) h = fnvAdd(h, index);

    std::vector<kept>& candidates = byHash[h];
    // The hash only narrows the candidates; the full comparison decides, so a collision cannot
    // remove a column.
    const bool duplicate = std::any_of(candidates.begin(), candidates.end(),
                                       [&](const kept& k) { return k.signature == signature; });
    if (duplicate) {
      remove_column(col);
      removed++;
    } else {
      candidates.push_back({col, std::move(signature)});
    }
  }
  return removed;
}

/* ---------------------------------------------------------- diagnostics */

void printMatrix(const std::vector<uint32_t>& left, const std::vector<uint32_t>& right,
                 const std::vector<uint32_t>& upDown, const std::vector<uint32_t>& colCount,
                 unsigned requiredColumns, unsigned optionalColumns) {
  const size_t nodes = left.size();
  for (size_t i = 0; i < nodes; i++) {
    const unsigned n = static_cast<unsigned>(i);
    // Follows each link and its way back. Nodes that are covered or removed are listed as well,
    // because their neighbours no longer point to them.
    if (right[left[i]] != n) printf("lr %u\n", n);
    if (left[right[i]] != n) printf("rl %u\n", n);
    if (upDown[2 * upDown[2 * i] + 1] != n) printf("ud %u\n", n);
    if (upDown[2 * upDown[2 * i + 1]] != n) printf("du %u\n", n);
  }
  printf("checked %lu nodes for consistency\n", static_cast<unsigned long>(nodes));
  printf("%u %u\n", requiredColumns, optionalColumns);

  // With 23 required and 4 optional columns the headers are nodes 0 to 28, so the first row starts
  // at node 29.
  const unsigned columns = requiredColumns + optionalColumns;
  printf("%s%s\n", std::string(requiredColumns, 'n').c_str(), std::string(optionalColumns, 'v').c_str());
  // Rows start after the headers (root, columns, optional head); each row's nodes are consecutive.
  size_t first = columns + 2;
  while (first < nodes) {
    std::string line(columns, ' ');
    size_t length = 0;
    unsigned n = static_cast<unsigned>(first);
    do {
      // Column numbers start at 1 and text positions at 0.
      if (colCount[n] >= 1 && colCount[n] <= columns) line[colCount[n] - 1] = '1';
      length++;
      n = right[n];
    } while (n != first && length < nodes);
    printf("%s\n", line.c_str());
    first += length;
  }
}
