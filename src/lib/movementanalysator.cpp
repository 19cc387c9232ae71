/*
 * Searches, from one placement of a set of pieces, for groups that can be removed or shifted
 * together, and hands out one node per move found. Starting a search fills a matrix of pairwise
 * distances for each direction, or refreshes only the pairs of changed pieces, and closes it like
 * shortest paths. find() then runs as a state machine over that matrix: single removals, group
 * removals, sliding steps, and merges of sliding moves. checkmovement leaves the group it grew in
 * `movement`, where newNode picks it up, so nothing may overwrite that array between the two.
 * init_find or findMatching must have prepared the matrix before it is read.
 */
#include "movementanalysator.h"

#include <immintrin.h>

#include <algorithm>

#include "assertion.h"
#include "disassemblernode.h"
#include "gridtype.h"
#include "problem.h"
#include "puzzle.h"
#include "vector_kernels.h"
#include "voxel.h"

namespace {
// Distances of this size and more are free: a group may leave when nothing
// stands closer in its way.
constexpr unsigned int removalDistance = 30000;
// Movements of this size and more turn into removals.
constexpr unsigned int removedMovement = 10000;
// Entries this large are never the first leg of a closure step.
constexpr unsigned int maxFirstLeg = 29999;
// No step count is greater than this, so the test against stepLimit in findSliding never ends a
// run of steps.
constexpr unsigned int noStepLimit = ~0u;

// The tail of a row that no vector covers.
inline void closeRowTail(unsigned int* row, const unsigned int* pivotRow, unsigned int w, unsigned int c,
                         unsigned int n) {
  // With w = 2 and pivotRow[c] = 3, an entry of 7 falls to 5 and an entry of 4 stays.
  for (; c < n; c++) row[c] = std::min(row[c], w + pivotRow[c]);
}

// Closes the row from entry c on, 8 entries at a time while 8 remain;
// answers the first entry left for the tail.
__attribute__((target("avx2"))) inline unsigned int closeRowAvx2(unsigned int* row, const unsigned int* pivotRow,
                                                                 unsigned int w, unsigned int c, unsigned int n) {
  const __m256i w8 = _mm256_set1_epi32(int(w));
  for (; c + 8 <= n; c += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + c));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pivotRow + c));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + c), _mm256_min_epu32(a, _mm256_add_epi32(w8, b)));
  }
  return c;
}

// The plain closure of an n × n matrix whose entry (r, c) lies at
// m[r * rowStride + c * colStride]; inlined, so that a contiguous matrix
// gets a loop over adjacent entries.
__attribute__((always_inline)) inline void closeStrided(unsigned int* m, unsigned int n, size_t rowStride,
                                                        size_t colStride) {
  // The pivot has to be the outermost loop: after round p each entry accounts for detours through
  // the pieces 0 to p, and the next round builds on that.
  for (unsigned int p = 0; p < n; p++) {
    const unsigned int* pivotRow = m + p * rowStride;
    for (unsigned int r = 0; r < n; r++) {
      // The pivot row could only add its own diagonal 0 to itself, which changes nothing.
      if (r == p) continue;
      unsigned int* row = m + r * rowStride;
      const unsigned int w = row[p * colStride];
      // A first leg of 30000 or more cannot bring a sum below removalDistance, so the row is left
      // as it is.
      if (w > maxFirstLeg) continue;
      for (size_t c = 0; c < n * colStride; c += colStride) row[c] = std::min(row[c], w + pivotRow[c]);
    }
  }
}
}  // namespace

void closure_full_strided(unsigned int* m, unsigned int n, size_t rowStride, size_t colStride) {
  closeStrided(m, n, rowStride, colStride);
}

void closure_full_plain(unsigned int* m, unsigned int n) { closeStrided(m, n, n, 1); }

__attribute__((target("avx2"))) void closure_full_helper2(unsigned int* m, unsigned int n) {
  for (unsigned int p = 0; p < n; p++) {
    const unsigned int* pivotRow = m + size_t(p) * n;
    for (unsigned int r = 0; r < n; r++) {
      if (r == p) continue;
      unsigned int* row = m + size_t(r) * n;
      const unsigned int w = row[p];
      if (w > maxFirstLeg) continue;
      closeRowTail(row, pivotRow, w, closeRowAvx2(row, pivotRow, w, 0, n), n);
    }
  }
}

// Takes 16 entries at a time, then 8, then single ones: a row of 29 entries is closed as 16 + 8 +
// 5.
__attribute__((target("avx512f"))) void closure_full_helper(unsigned int* m, unsigned int n) {
  for (unsigned int p = 0; p < n; p++) {
    const unsigned int* pivotRow = m + size_t(p) * n;
    for (unsigned int r = 0; r < n; r++) {
      if (r == p) continue;
      unsigned int* row = m + size_t(r) * n;
      const unsigned int w = row[p];
      if (w > maxFirstLeg) continue;
      const __m512i w16 = _mm512_set1_epi32(int(w));
      unsigned int c = 0;
      for (; c + 16 <= n; c += 16) {
        const __m512i a = _mm512_loadu_si512(row + c);
        const __m512i b = _mm512_loadu_si512(pivotRow + c);
        // The masked form merges into a defined value, which spares a
        // false uninitialised warning of the compiler's own intrinsic.
        _mm512_storeu_si512(row + c, _mm512_mask_min_epu32(a, __mmask16(0xffff), a, _mm512_add_epi32(w16, b)));
      }
      closeRowTail(row, pivotRow, w, closeRowAvx2(row, pivotRow, w, c, n), n);
    }
  }
}

movementAnalysator_c::movementAnalysator_c(const problem_c& puzzle)
    : cache(puzzle.puzzle.getGridType()->getMovementCache(puzzle)),
      piecenumber(puzzle.getNumberOfPieces()),
      avx512(false),
      avx2(false),
      cachedNode(nullptr),
      cachedPieces(nullptr),
      cachedSignature(0),
      cachedLength(0),
      slidingMoves(std::make_unique<countingNodeHash>()),
      nextpiece(0),
      piececount(0),
      state(FIND_NOT_STARTED),
      nextstate(FIND_SINGLE_REMOVALS),
      nextdir(0),
      stepLimit(noStepLimit),
      nextstep(0),
      mergeBase(nullptr),
      searchnode(nullptr),
      pieces(nullptr),
      searchedNodes(0) {
  zx_assert(cache);
  dirs = cache->numDirections();
  // Diagonal entries are never filled; they must read as 0 in the closure.
  matrix.assign(size_t(piecenumber) * piecenumber * dirs, 0);
  rawMatrix = matrix;
  movement.assign(piecenumber, 0);
  pending.assign(piecenumber, 0);
  // One weight per piece, in the order of the parts: maxima of 2 and 1 with weights 5 and 3 give
  // 5, 5, 3. newNode looks weights up by piece number, so this order has to match the numbering of
  // the pieces.
  for (unsigned int part = 0; part < puzzle.parts.size(); part++)
    weights.insert(weights.end(), puzzle.getPartMaximum(part), puzzle.getPartShape(part)->getWeight());
}

movementAnalysator_c::~movementAnalysator_c() {
  if (cachedNode) disassemblerNode_c::release(cachedNode);
}

// Until this has run both flags are false and closureFull uses the scalar loops. completeFind
// calls it by itself; init_find and findMatching do not.
void movementAnalysator_c::selectKernels() {
  const VectorKernels k = selectDisassemblerKernels();
  avx512 = k.avx512;
  avx2 = k.avx2;
}

// Keeps a pointer to `pcs`, not a copy, so the vector must outlive the search and stay unchanged
// during it. stepLimit is left as it stands.
void movementAnalysator_c::init_find(disassemblerNode_c* node, const std::vector<unsigned int>& pcs) {
  nextpiece = 0;
  nextdir = 0;
  nextstep = 1;
  state = FIND_SINGLE_REMOVALS;
  piececount = int(pcs.size());
  searchnode = node;
  pieces = &pcs;
  prepare();
  searchedNodes++;
}

// Brings the matrix up to date for searchnode. When the node was reached directly from the one
// prepared last, with the same pieces, only the pairs with a changed piece are asked from the
// cache again; otherwise all pairs are.
void movementAnalysator_c::prepare() {
  const std::vector<unsigned int>& pcs = *pieces;
  const unsigned int n = unsigned(piececount);
  // The tables are sized for the problem's pieces.
  zx_assert(n <= piecenumber && searchnode->getPiecenumber() == n);
  // The vector may sit at the same address with other contents, so its pieces are hashed too:
  // pieces 0 and 2 give (2 * 31 + 0) * 31 + 2 = 1924.
  uint64_t signature = n;
  for (unsigned int p : pcs) {
    zx_assert(p < piecenumber);
    signature = signature * 31 + p;
  }

  if (cachedNode && searchnode->getComefrom() == cachedNode && pieces == cachedPieces && n == cachedLength &&
      signature == cachedSignature) {
    std::vector<unsigned int> changed;
    for (unsigned int i = 0; i < n; i++)
      if (searchnode->getX(i) != cachedNode->getX(i) || searchnode->getY(i) != cachedNode->getY(i) ||
          searchnode->getZ(i) != cachedNode->getZ(i) ||
          searchnode->getTransformation(i) != cachedNode->getTransformation(i))
        changed.push_back(i);
    prepareIncremental(changed);
  } else {
    prepareFill();
    // The copy has to be taken between filling and closing, because prepareIncremental needs the
    // distances before the closure lowered them.
    rawMatrix = matrix;
    closureFull();
  }

  // The new reference is taken before the old one is dropped, since both may be the same node.
  // Holding it keeps cachedNode readable for the comparison in the next call.
  searchnode->incRefCount();
  if (cachedNode) disassemblerNode_c::release(cachedNode);
  cachedNode = searchnode;
  cachedPieces = pieces;
  cachedSignature = signature;
  cachedLength = n;
}

// The entry depends only on the difference of the two positions, the transformations and the
// pieces, so it stays valid when both pieces shift by the same vector.
void movementAnalysator_c::fillPair(std::vector<unsigned int>& m, unsigned int i, unsigned int j) {
  const disassemblerNode_c* nd = searchnode;
  cache->getMoValue(nd->getX(i) - nd->getX(j), nd->getY(i) - nd->getY(j), nd->getZ(i) - nd->getZ(j),
                    (unsigned char)nd->getTransformation(j), (unsigned char)nd->getTransformation(i), (*pieces)[j],
                    (*pieces)[i], &entry(m, i, j, 0));
}

void movementAnalysator_c::prepareFill() {
  const unsigned int n = unsigned(piececount);
  for (unsigned int i = 0; i < n; i++)
    for (unsigned int j = 0; j < n; j++)
      if (i != j) fillPair(matrix, i, j);
}

// Works on rawMatrix because a closure only lowers entries: a distance that has grown since the
// last node could not be recovered from the closed matrix. Both orders of each pair are refreshed,
// then the whole matrix is closed anew.
void movementAnalysator_c::prepareIncremental(const std::vector<unsigned int>& changed) {
  const unsigned int n = unsigned(piececount);
  for (unsigned int c : changed)
    for (unsigned int j = 0; j < n; j++)
      if (j != c) {
        fillPair(rawMatrix, c, j);
        fillPair(rawMatrix, j, c);
      }
  matrix = rawMatrix;
  closureFull();
}

void movementAnalysator_c::closureFull() {
  const unsigned int n = unsigned(piececount);
  // Below the 8 lanes of the narrower vector form no vector step would run,
  // and copying the slices out and back would cost more than closing them
  // where they lie.
  if (n < 8) {
    // The directions of one pair lie next to each other, so with 10 pieces in the problem and 3
    // directions neighbouring columns are 3 entries apart and rows 30, even when fewer pieces are
    // in play.
    for (unsigned int d = 0; d < dirs; d++)
      closure_full_strided(&entry(matrix, 0, 0, d), n, size_t(piecenumber) * dirs, dirs);
    return;
  }
  if (closureBuffer.size() < size_t(n) * n) closureBuffer.resize(size_t(n) * n);
  unsigned int* buf = closureBuffer.data();
  for (unsigned int d = 0; d < dirs; d++) {
    for (unsigned int r = 0; r < n; r++)
      for (unsigned int c = 0; c < n; c++) buf[r * n + c] = entry(matrix, r, c, d);
    // From 8 to 15 pieces a row holds no full 16 entries, so the 8-lane form is used there even
    // when the wider one is available.
    if (n >= 16 && avx512)
      closure_full_helper(buf, n);
    else if (avx2)
      closure_full_helper2(buf, n);
    else
      closure_full_plain(buf, n);
    for (unsigned int r = 0; r < n; r++)
      for (unsigned int c = 0; c < n; c++) entry(matrix, r, c, d) = buf[r * n + c];
  }
}

// Grows the group that has to move when nextpiece moves by `amount` along nextdir, and answers
// false once it has more than `max` members. nextdir is twice the direction index, plus 1 for the
// opposite sense, so 5 is direction 2 backwards. `movement` is meaningful only after true.
bool movementAnalysator_c::checkmovement(unsigned int max, unsigned int amount) {
  const unsigned int nd = unsigned(nextdir) / 2;
  zx_assert(nd < dirs);
  if (piececount <= 64) return checkmovementMask(max, amount);
  return checkmovementFlags(max, amount);
}

bool movementAnalysator_c::checkmovementMask(unsigned int max, unsigned int amount) {
  const unsigned int n = unsigned(piececount);
  const unsigned int d = unsigned(nextdir) / 2;
  const bool negative = nextdir & 1;
  uint64_t group = uint64_t(1) << nextpiece;
  uint64_t todo = group;
  unsigned int members = 1;
  while (todo) {
    const unsigned int k = unsigned(__builtin_ctzll(todo));
    todo &= todo - 1;
    for (unsigned int j = 0; j < n; j++) {
      const uint64_t bit = uint64_t(1) << j;
      // Each member moves the full amount, so the closed matrix alone does not give the group.
      // With amount 5, distances 3 from i to k and 4 from k to j, the closure may say 7 from i to
      // j, yet k joins and then pushes j.
      if ((group & bit) || distance(k, j, d, negative) >= amount) continue;
      group |= bit;
      todo |= bit;
      if (++members > max) return false;
    }
  }
  for (unsigned int i = 0; i < n; i++) movement[i] = (group >> i) & 1 ? amount : 0;
  return true;
}

// The same search for more than 64 pieces. A nonzero `movement` marks membership, so `amount` must
// not be 0. A member added at an index already passed is handled in the next sweep, which `added`
// brings about.
bool movementAnalysator_c::checkmovementFlags(unsigned int max, unsigned int amount) {
  const unsigned int n = unsigned(piececount);
  const unsigned int d = unsigned(nextdir) / 2;
  const bool negative = nextdir & 1;
  std::fill(movement.begin(), movement.begin() + n, 0);
  std::fill(pending.begin(), pending.begin() + n, 0);
  movement[nextpiece] = amount;
  pending[nextpiece] = 1;
  unsigned int members = 1;
  bool added = true;
  while (added) {
    added = false;
    for (unsigned int k = 0; k < n; k++) {
      if (!pending[k]) continue;
      pending[k] = 0;
      for (unsigned int j = 0; j < n; j++) {
        if (movement[j] || distance(k, j, d, negative) >= amount) continue;
        movement[j] = amount;
        pending[j] = 1;
        added = true;
        if (++members > max) return false;
      }
    }
  }
  return true;
}

// Turns the group in `movement` into a node that the caller has to release. `movement` may be
// inverted on the way.
disassemblerNode_c* movementAnalysator_c::newNode(unsigned int amount) {
  const unsigned int n = unsigned(piececount);
  int maxMoving = 0, maxStaying = 0;
  for (unsigned int i = 0; i < n; i++) {
    if (movement[i]) zx_assert(amount == movement[i]);
    const int w = weights[(*pieces)[i]];
    if (movement[i])
      maxMoving = std::max(maxMoving, w);
    else
      maxStaying = std::max(maxStaying, w);
  }

  // The heavier side stays in place.
  int sense = nextdir;
  // Moving a group forwards equals moving all others backwards. If a piece of weight 5 should move
  // by 3 in sense 4 while the rest weigh 1, the rest move by 3 in sense 5 instead.
  if (maxStaying < maxMoving) {
    for (unsigned int i = 0; i < n; i++) movement[i] = movement[i] ? 0 : amount;
    sense ^= 1;
  }

  int vx, vy, vz;
  cache->getDirection(unsigned(sense) / 2, &vx, &vy, &vz);
  if (sense & 1) {
    vx = -vx;
    vy = -vy;
    vz = -vz;
  }

  disassemblerNodeRef node(new disassemblerNode_c(n, searchnode, sense, int(amount), 1));
  for (unsigned int i = 0; i < n; i++) {
    const int mv = int(movement[i]);
    if (mv == 0)
      node->set(i, 0, 0, 0);
    else if (movement[i] < removedMovement)
      node->set(i, vx * mv, vy * mv, vz * mv);
    else
      node->setRemove(i, vx, vy, vz);
  }
  return node.release();
}

// Joins two moves of equal amount along the same axis into one that moves both groups, or answers
// null when that gives nothing new.
disassemblerNode_c* movementAnalysator_c::newNodeMerge(const disassemblerNode_c* n0, const disassemblerNode_c* n1) {
  zx_assert((nextdir | 1) == (n0->getDirection() | 1));
  zx_assert((nextdir | 1) == (n1->getDirection() | 1));
  if (n0->getAmount() != n1->getAmount()) return nullptr;

  const unsigned int n = unsigned(piececount);
  const unsigned int amount = unsigned(n0->getAmount());
  const bool reversed0 = n0->getDirection() != nextdir;
  const bool reversed1 = n1->getDirection() != nextdir;
  bool anyMoves = false, allMove = true, firstOnly = false, secondOnly = false;
  for (unsigned int i = 0; i < n; i++) {
    // A node whose sense was flipped by newNode moved the complement of its group, so there the
    // pieces that stayed are the group in terms of nextdir. The comparison with reversed0 undoes
    // the flip.
    const bool f = (n0->getX(i) != searchnode->getX(i) || n0->getY(i) != searchnode->getY(i) ||
                    n0->getZ(i) != searchnode->getZ(i)) != reversed0;
    const bool g = (n1->getX(i) != searchnode->getX(i) || n1->getY(i) != searchnode->getY(i) ||
                    n1->getZ(i) != searchnode->getZ(i)) != reversed1;
    movement[i] = f || g ? amount : 0;
    if (f || g)
      anyMoves = true;
    else
      allMove = false;
    if (f && !g) firstOnly = true;
    if (g && !f) secondOnly = true;
  }
  // When one group contains the other, as when a move meets itself in the scan, the union is a
  // move already known; when everything moves, nothing changes relative to the rest.
  if (!anyMoves || allMove || !firstOnly || !secondOnly) return nullptr;
  return newNode(amount);
}

// Steps through all pieces for one sense before the next sense. True means that the round is
// complete, with both counters back at 0 for the following stage.
bool movementAnalysator_c::advanceRemoval() {
  if (++nextpiece < piececount) return false;
  nextpiece = 0;
  if (++nextdir < int(2 * dirs)) return false;
  nextdir = 0;
  return true;
}

// Tries steps of 1, 2, 3 and so on for one piece and sense until the group is blocked, grows
// beyond half the pieces or reaches stepLimit. Null only means that find() should go on.
disassemblerNode_c* movementAnalysator_c::findSliding() {
  if (nextstep > stepLimit || !checkmovement(unsigned(piececount) / 2, nextstep)) {
    nextstep = 1;
    if (++nextpiece >= piececount) {
      nextpiece = 0;
      nextdir++;
      // newNodeMerge asserts that both nodes share the axis of nextdir, so moves of the previous
      // sense must not remain in the set.
      slidingMoves->clear();
      if (nextdir >= int(2 * dirs)) state = FIND_DONE;
    }
    return nullptr;
  }
  disassemblerNode_c* n = newNode(nextstep);
  // Raised before the duplicate check, so that a known move does not stop the longer steps of the
  // same piece.
  nextstep++;
  if (slidingMoves->insert(n)) {
    disassemblerNode_c::release(n);
    return nullptr;
  }
  mergeBase = n;
  slidingMoves->initScan();
  nextstate = FIND_SLIDING;
  state = FIND_COMBINATIONS;
  return n;
}

// Merges mergeBase with one member of the set per call. When the scan ends, the state returns to
// sliding, where nextstep already points at the next step.
disassemblerNode_c* movementAnalysator_c::findCombination() {
  const disassemblerNode_c* member = slidingMoves->nextScan();
  if (!member) {
    state = nextstate;
    return nullptr;
  }
  disassemblerNode_c* n = newNodeMerge(mergeBase, member);
  if (n && slidingMoves->insert(n)) {
    disassemblerNode_c::release(n);
    return nullptr;
  }
  return n;
}

// Gives the next move, or null when the search is over or was never started. The stages that yield
// nothing in a round simply loop.
disassemblerNode_c* movementAnalysator_c::find() {
  disassemblerNode_c* n = nullptr;
  while (!n) {
    switch (state) {
      case FIND_SINGLE_REMOVALS:
        if (checkmovement(1, removalDistance)) n = newNode(removalDistance);
        // The counters advance only after newNode, which still reads nextdir for the move just
        // found.
        if (advanceRemoval()) state = FIND_GROUP_REMOVALS;
        break;
      case FIND_GROUP_REMOVALS:
        // Half the pieces are enough as a limit, since a larger group moving one way is the
        // smaller rest moving the other way.
        if (checkmovement(unsigned(piececount) / 2, removalDistance)) n = newNode(removalDistance);
        if (advanceRemoval()) {
          state = FIND_SLIDING;
          slidingMoves->clear();
        }
        break;
      case FIND_SLIDING:
        n = findSliding();
        break;
      case FIND_COMBINATIONS:
        n = findCombination();
        break;
      default:
        return nullptr;
    }
  }
  return n;
}

// Gives the move by one step of `piece` and whatever it pushes along (dx, dy, dz), which must
// equal a direction of the grid or its opposite; otherwise null. It is also null when more than
// half the pieces would have to move, so more than 2 of 5. It overwrites the state of a search in
// progress.
disassemblerNode_c* movementAnalysator_c::findMatching(disassemblerNode_c* node, const std::vector<unsigned int>& pcs,
                                                       unsigned int piece, int dx, int dy, int dz) {
  int sense = -1;
  for (unsigned int d = 0; d < dirs && sense < 0; d++) {
    int x, y, z;
    cache->getDirection(d, &x, &y, &z);
    if (x == dx && y == dy && z == dz)
      sense = int(2 * d);
    else if (x == -dx && y == -dy && z == -dz)
      sense = int(2 * d + 1);
  }
  if (sense < 0) return nullptr;

  unsigned int i = 0;
  while (i < pcs.size() && pcs[i] != piece) i++;
  zx_assert(i < pcs.size());

  nextpiece = int(i);
  nextdir = sense;
  nextstep = 1;
  state = FIND_SLIDING;
  piececount = int(pcs.size());
  searchnode = node;
  pieces = &pcs;
  prepare();
  if (!checkmovement(unsigned(piececount) / 2, 1)) return nullptr;
  return newNode(1);
}

// Replaces the contents of `nodes`, releasing the old ones, with each distinct move from `node`;
// the caller owns the new nodes.
void movementAnalysator_c::completeFind(disassemblerNode_c* node, const std::vector<unsigned int>& pcs,
                                        std::vector<disassemblerNode_c*>* nodes) {
  selectKernels();
  init_find(node, pcs);
  for (disassemblerNode_c* n : *nodes) disassemblerNode_c::release(n);
  nodes->clear();

  // The search runs on past the removals here, and a group free to leave would pass the check at
  // thousands of step lengths. One step per piece and sense keeps the list short.
  stepLimit = 1;
  std::vector<disassemblerNode_c*> duplicates;
  while (disassemblerNode_c* n = find()) {
    const bool known = std::any_of(nodes->begin(), nodes->end(), [n](const disassemblerNode_c* m) { return *m == *n; });
    (known ? duplicates : *nodes).push_back(n);
  }
  // Duplicates are held until the loop has ended, because find() may still use the node it
  // returned last as mergeBase.
  for (disassemblerNode_c* n : duplicates) disassemblerNode_c::release(n);
  stepLimit = noStepLimit;
}
