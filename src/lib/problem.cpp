/*
 * Holds one problem of a puzzle: how often each shape may be used, which shape is the result,
 * which colours may meet, and the solver state and solutions that follow from these. Pieces are
 * numbered by laying the parts end to end, each taking `max` numbers, so an edit of counts or part
 * order also has to repair the placements inside stored solutions. Count edits turn a running or
 * finished solve into SS_STALE and keep the solutions that still fit, while setting or clearing
 * the result discards them all. setAssembler must bring the state to SS_SOLVING before solutions
 * can be added. The parser constructor mirrors save; a saved solver position waits as text until
 * setAssembler hands it to a solver.
 */
#include "problem.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "assertion.h"
#include "gridtype.h"
#include "puzzle.h"
#include "voxel.h"
#include "xmlparser.h"
#include "xmlwriter.h"

namespace {

// No shape number reaches this value, so resultValid() is false for it. It survives a file: save
// writes 4294967295, which readDecimal wraps to -1 and readResult casts back.
constexpr uint32_t NO_RESULT = UINT32_MAX;

// Colours count from 1 but are packed from 0, piece colour in the high half: piece 3 on result 2
// gives 2 << 16 | 1 = 131073. Callers have to rule out colour 0, which would wrap around.
uint32_t colorKey(unsigned int pc, unsigned int res) { return (pc - 1) << 16 | (res - 1); }

// A stable merge sort that only ever compares elements inside the range, so
// that a comparator which is no strict weak order (the disassembly orders
// treat a solution without a record as equal to all others) cannot make it
// read outside the list.
template <class T, class Less>
void stableSort(std::vector<T>& list, Less less) {
  // Each pass fills the whole buffer, so the elements have to be default-constructible and
  // movable, which unique_ptr is.
  std::vector<T> buffer(list.size());
  // Sorted runs double in length per pass: five elements are merged with widths 1, 2 and 4, and
  // width 8 ends the loop. Lists of zero or one element never enter it.
  for (size_t width = 1; width < list.size(); width *= 2) {
    for (size_t lo = 0; lo < list.size(); lo += 2 * width) {
      // Both borders are clamped for the tail: with five elements and width 2, the run at 4 gets
      // mid = hi = 5 and is copied over alone.
      const size_t mid = std::min(lo + width, list.size());
      const size_t hi = std::min(lo + 2 * width, list.size());
      // The right run wins only when strictly less, so equal elements keep their order. That is
      // what makes the sort stable.
      size_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi) buffer[out++] = std::move(less(list[b], list[a]) ? list[b++] : list[a++]);
      while (a < mid) buffer[out++] = std::move(list[a++]);
      while (b < hi) buffer[out++] = std::move(list[b++]);
    }
    // The list now holds the merged pass and the buffer only moved-from elements, which the next
    // pass overwrites.
    list.swap(buffer);
  }
}

using solutionPtr = std::unique_ptr<solution_c>;

bool compareByAssemblyNum(const solutionPtr& a, const solutionPtr& b) { return a->assemblyNum < b->assemblyNum; }

// A null record on either side yields false both ways round, so the pair counts as equal and the
// stable sort leaves it in its present order.
bool compareByDisassembly(const solutionPtr& a, const solutionPtr& b) {
  const disassembly_c* da = a->getDisassemblyInfo();
  const disassembly_c* db = b->getDisassemblyInfo();
  return da && db && da->compare(db) < 0;
}

bool compareByMoves(const solutionPtr& a, const solutionPtr& b) {
  const disassembly_c* da = a->getDisassemblyInfo();
  const disassembly_c* db = b->getDisassemblyInfo();
  return da && db && da->sumMoves() < db->sumMoves();
}

// The sign is turned round compared with the other orders: an assembly that comparePieces rates
// higher goes first.
bool compareByPieces(const solutionPtr& a, const solutionPtr& b) {
  return a->assembly->comparePieces(b->assembly.get()) > 0;
}

// Reads the `entry` children of the list element `list`, each with T's
// file constructor; other children are passed over.
template <class T>
void readEntries(xmlParser_c& pars, const char* list, const char* entry, unsigned int pieces, const gridType_c* gt,
                 std::vector<std::unique_ptr<T>>& into) {
  // T's constructor has to leave the parser on the end tag of its own entry, since the check at
  // the end of the loop starts from there.
  while (pars.nextTag() == xmlParser_c::START_TAG) {
    if (pars.getName() == entry)
      into.push_back(std::make_unique<T>(pars, pieces, gt));
    else
      pars.skipSubTree();
    pars.require(xmlParser_c::END_TAG, entry);
  }
  pars.require(xmlParser_c::END_TAG, list);
}

}  // namespace

// ------------------------------------------------------------- numbers

int32_t readDecimal(const std::string& text) {
  // The terminating zero of c_str() stops every loop here, so empty text gives 0 and anything
  // after the digits is ignored: "12x" gives 12.
  const char* c = text.c_str();
  while (*c == ' ' || (*c >= '\t' && *c <= '\r')) c++;
  const bool negative = *c == '-';
  if (*c == '-' || *c == '+') c++;
  // collected modulo 2^32, so that unsigned 32-bit values written by the
  // writer read back unchanged and no input overflows
  uint32_t value = 0;
  for (; *c >= '0' && *c <= '9'; c++) value = value * 10 + uint32_t(*c - '0');
  // Negation is done unsigned to stay defined for every input: "-1" becomes 0xFFFFFFFF and is cast
  // to -1, the same result as for "4294967295".
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// Unlike readDecimal this one does not wrap: strtoull stops at the largest 64-bit value on
// overflow. Empty text gives 0.
uint64_t readDecimal64(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 10); }

// ------------------------------------------------------------ lifetime

problem_c::problem_c(puzzle_c& puz)
    : puzzle(puz),
      result(NO_RESULT),
      solveState(SS_UNSOLVED),
      numAssemblies(0),
      numSolutions(0),
      usedTime(0),
      maxHoles(-1) {}

// Copies the statement of the problem, not its progress: solutions, stash, counters and solver
// position stay empty, the state is SS_UNSOLVED, and the name is not taken over either. Each part
// becomes an object of its own, so later edits do not reach the original.
problem_c::problem_c(const problem_c* orig, puzzle_c& puz) : problem_c(puz) {
  result = orig->result;
  colorConstraints = orig->colorConstraints;
  for (const auto& p : orig->parts) parts.push_back(std::make_unique<part_c>(*p));
  maxHoles = orig->maxHoles;
}

problem_c::~problem_c() = default;

// ------------------------------------------------------- shapes and parts

bool problem_c::solvingOrFinished() const {
  // Read once, so that both comparisons judge the same value.
  const int32_t s = solveState;
  return s == SS_SOLVING || s == SS_FINISHED;
}

// SS_UNSOLVED and SS_STALE pass through untouched, so repeated edits do not turn an unsolved
// problem into a stale one.
void problem_c::resetIfSolving() {
  if (solvingOrFinished()) editReset();
}

// Drops the solver and its counters but keeps `solutions` and the stash, which the count setters
// then repair. A fresh solver is accepted only in SS_UNSOLVED, so removeAllSolutions has to run
// before the problem is solved again.
void problem_c::editReset() {
  solveState = SS_STALE;
  assembler.reset();
  assemblerPosition.clear();
  assemblerVersion.clear();
  numAssemblies = 0;
  numSolutions = 0;
  usedTime = 0;
}

void problem_c::editProblem() { resetIfSolving(); }

// Unconditional, unlike editProblem: even a problem never solved is marked stale.
void problem_c::makeUnknown() { editReset(); }

// Returns parts.size() when the shape has no part; callers compare against that instead of getting
// an error.
unsigned int problem_c::findPart(unsigned int shape) const {
  unsigned int i = 0;
  while (i < parts.size() && parts[i]->shapeId != shape) i++;
  return i;
}

// Sums `max`, not `min`, because a part reserves numbers for all the pieces it may use: with
// maxima 2, 3 and 1, part 2 starts at piece 5.
unsigned int problem_c::firstPiece(unsigned int part) const {
  unsigned int start = 0;
  for (unsigned int i = 0; i < part; i++) start += parts[i]->max;
  return start;
}

// `from` is the number of the first new piece. Every solution has to get the same entries, as they
// all share the numbering of the parts.
void problem_c::addPiecesToSolutions(unsigned int from, unsigned int count) {
  for (const auto& s : solutions) s->addNonPlacedPieces(from, count);
}

void problem_c::keepSolutionsWithout(unsigned int from, unsigned int count) {
  // A solution keeps its place only when none of the pieces to go is
  // placed. Solvers place the leading pieces of a part, so this is the test
  // of the first piece to go; testing all of them also keeps an odd
  // assembly from a file from failing half way through the list.
  std::vector<std::unique_ptr<solution_c>> kept;
  for (auto& s : solutions) {
    bool unplaced = true;
    for (unsigned int i = from; i < from + count && unplaced; i++) unplaced = !s->assembly->isPlaced(i);
    if (unplaced) kept.push_back(std::move(s));
  }
  // Runs only after the whole list has been filtered, so removePieces never meets a solution in
  // which one of these pieces is placed.
  for (const auto& s : kept) s->removePieces(from, count);
  // The dropped solutions are still owned by the old list and are destroyed here, together with
  // the emptied pointers of the kept ones.
  solutions = std::move(kept);
}

// Raises or lowers how many pieces of the shape a solution must use. A part is created on demand
// with min = max = count, and solutions using fewer pieces are dropped. The solve state is reset
// even when the count stays the same.
void problem_c::setShapeMinimum(unsigned int shape, unsigned int count) {
  zx_assert(shape < puzzle.getNumberOfShapes());
  resetIfSolving();
  // counts are 16 bits wide; the solutions are repaired with the count stored
  const uint16_t c = static_cast<uint16_t>(count);

  const unsigned int part = findPart(shape);
  if (part < parts.size()) {
    const unsigned int start = firstPiece(part);
    parts[part]->min = c;
    // The two setters call each other, but only one step deep: `min` is already stored, so
    // setShapeMaximum ends with max = min and does not call back. `start` stays right because the
    // parts before this one do not change.
    if (parts[part]->min > parts[part]->max) setShapeMaximum(shape, c);
    // A minimum of 0 demands nothing, and start + c - 1 would name the last piece of the part
    // before.
    if (c == 0) return;
    // Leading pieces are placed first, so testing the c-th piece is enough: with start 4 and c 2,
    // a solution stays if piece 5 is placed.
    std::erase_if(solutions, [start, c](const auto& s) { return !s->assembly->isPlaced(start + c - 1); });
    return;
  }

  if (c == 0) return;
  // Counted before the part is appended, which makes it the number of the new part's first piece.
  const unsigned int pieces = getNumberOfPieces();
  parts.push_back(std::make_unique<part_c>(static_cast<uint16_t>(shape), c, c));
  addPiecesToSolutions(pieces, c);
}

// Sets how many piece numbers the part reserves, so every change also adds or removes entries in
// the stored solutions. A maximum of 0 deletes the part, together with its minimum and groups.
void problem_c::setShapeMaximum(unsigned int shape, unsigned int count) {
  zx_assert(shape < puzzle.getNumberOfShapes());
  const uint16_t c = static_cast<uint16_t>(count);

  const unsigned int part = findPart(shape);
  if (part == parts.size()) {
    if (c == 0) return;
    resetIfSolving();
    const unsigned int pieces = getNumberOfPieces();
    parts.push_back(std::make_unique<part_c>(static_cast<uint16_t>(shape), 0, c));
    addPiecesToSolutions(pieces, c);
    return;
  }

  const unsigned int start = firstPiece(part);
  const unsigned int old = parts[part]->max;
  if (c == 0) {
    resetIfSolving();
    // `start` and `old` were taken from the part before it is erased; afterwards its numbers
    // belong to the next part.
    keepSolutionsWithout(start, old);
    parts.erase(parts.begin() + part);
    return;
  }
  // An unchanged count matches neither branch, so the solve state survives it. New pieces go
  // behind the part's last one, which shifts the pieces of later parts up.
  if (c > old) {
    resetIfSolving();
    addPiecesToSolutions(start + old, c - old);
  } else if (c < old) {
    resetIfSolving();
    // The last pieces of the part go: with start 4, old 5 and c 3 these are pieces 7 and 8.
    keepSolutionsWithout(start + c, old - c);
  }
  parts[part]->max = c;
  // Pulls the minimum down to the new maximum; as both are then equal, setShapeMinimum does not
  // call back. It also drops solutions that leave the part's new last piece unplaced.
  if (parts[part]->max < parts[part]->min) setShapeMinimum(shape, c);
}

unsigned int problem_c::getShapeMinimum(unsigned int shape) const {
  zx_assert(shape < puzzle.getNumberOfShapes());
  const unsigned int part = findPart(shape);
  return part < parts.size() ? parts[part]->min : 0;
}

unsigned int problem_c::getShapeMaximum(unsigned int shape) const {
  zx_assert(shape < puzzle.getNumberOfShapes());
  const unsigned int part = findPart(shape);
  return part < parts.size() ? parts[part]->max : 0;
}

// Takes the shape out of this problem and closes the gap in the numbering: removing shape 2 turns
// 3 into 2 and 4 into 3. It has to run while the puzzle still counts the shape, or the range check
// in setShapeMaximum fails for the last one.
void problem_c::removeShape(unsigned short shape) {
  if (result == shape) {
    resetIfSolving();
    result = NO_RESULT;
  }
  setShapeMaximum(shape, 0);
  for (const auto& p : parts)
    if (p->shapeId > shape) p->shapeId--;
  // Validity is tested first so that NO_RESULT is not counted down into an ordinary number.
  if (resultValid() && result > shape) result--;
}

// Solutions need no repair, since piece numbers follow the order of the parts and not their shape
// numbers. A result of NO_RESULT matches neither shape and stays.
void problem_c::exchangeShapes(unsigned int s1, unsigned int s2) {
  auto swapped = [s1, s2](unsigned int id) { return id == s1 ? s2 : id == s2 ? s1 : id; };
  result = swapped(result);
  for (const auto& p : parts) p->shapeId = static_cast<uint16_t>(swapped(p->shapeId));
}

// Swaps two parts and moves their pieces in every solution to match the new numbering. The solve
// state is kept, as the problem itself does not change.
void problem_c::exchangeParts(unsigned int partId1, unsigned int partId2) {
  zx_assert(partId1 < parts.size());
  zx_assert(partId2 < parts.size());
  if (partId1 == partId2) return;

  const unsigned int p1 = std::min(partId1, partId2);
  const unsigned int p2 = std::max(partId1, partId2);
  const unsigned int p1Start = firstPiece(p1);
  const unsigned int p2Start = firstPiece(p2);
  const unsigned int p1Count = parts[p1]->max;
  const unsigned int p2Count = parts[p2]->max;
  // Only the numbers of these two parts are rearranged below, so no other part's pieces may lie
  // between them.
  zx_assert(p1Start+p1Count == p2Start);

  std::swap(parts[p1], parts[p2]);

  // v[i]: the place that the piece now at place i has to go to
  std::vector<unsigned int> v(p1Count + p2Count);
  // With 2 and 3 pieces v becomes 3 4 0 1 2: the first part's pieces move behind the three of the
  // second.
  for (unsigned int i = 0; i < p1Count; i++) v[i] = p2Count + i;
  for (unsigned int k = 0; k < p2Count; k++) v[p1Count + k] = k;

  // Turns the permutation into pairwise exchanges, settling one place per round. For v = 3 4 0 1 2
  // these are (0,2), (1,3), (2,4) and (3,4), and both parts keep their inner order. Writing i + 1
  // < size instead of size - 1 avoids an underflow for an empty v.
  for (unsigned int i = 0; i + 1 < v.size(); i++) {
    if (v[i] == i) continue;
    unsigned int j = i + 1;
    while (j < p1Count+p2Count && v[j] != i) j++;
    zx_assert(j < p1Count+p2Count);
    for (const auto& s : solutions) s->exchangeShape(p1Start + i, p1Start + j);
    // The piece that was at i now sits at j and takes its target along. v[i] may go stale because
    // it is not read again.
    v[j] = v[i];
  }
}

unsigned int problem_c::getNumberOfPieces() const {
  unsigned int pieces = 0;
  for (const auto& p : parts) pieces += p->max;
  return pieces;
}

// The argument is an index into the parts, despite its name.
unsigned int problem_c::getShapeIdOfPart(unsigned int shapeID) const {
  zx_assert(shapeID < parts.size());
  return parts[shapeID]->shapeId;
}

unsigned int problem_c::getPartIdForShape(unsigned int shapeId) const {
  zx_assert(shapeId < puzzle.getNumberOfShapes());
  const unsigned int part = findPart(shapeId);
  if (part == parts.size()) zx_te("0", std::source_location::current());
  return part;
}

bool problem_c::usesShape(unsigned int shape) const { return result == shape || findPart(shape) < parts.size(); }

const voxel_c* problem_c::getPartShape(unsigned int partID) const {
  zx_assert(partID < parts.size());
  return puzzle.getShape(parts[partID]->shapeId);
}

voxel_c* problem_c::getPartShape(unsigned int partID) {
  zx_assert(partID < parts.size());
  return puzzle.getShape(parts[partID]->shapeId);
}

// Walks the parts, taking off each maximum: with maxima 2 and 3, piece 4 becomes part 1, index 2.
// A part with maximum 0 is stepped over; a number past the last piece fails the check.
std::pair<unsigned int, unsigned int> problem_c::pieceLocation(unsigned int piece) const {
  unsigned int shape = 0;
  while (shape < parts.size() && piece >= parts[shape]->max) piece -= parts[shape++]->max;
  zx_assert(shape < parts.size());
  return {shape, piece};
}

unsigned int problem_c::getPartIdToPieceId(unsigned int piece) const { return pieceLocation(piece).first; }

unsigned int problem_c::getPartIndexToPieceId(unsigned int piece) const { return pieceLocation(piece).second; }

// ----------------------------------------------------------------- result

void problem_c::setResultId(unsigned int shape) {
  zx_assert(shape < puzzle.getNumberOfShapes());
  // Setting the same result again must not cost the solutions.
  if (shape == result) return;
  removeAllSolutions();
  result = shape;
}

unsigned int problem_c::getResultId() const {
  zx_assert(result < puzzle.getNumberOfShapes());
  return result;
}

bool problem_c::resultValid() const { return result < puzzle.getNumberOfShapes(); }

void problem_c::clearResult() {
  removeAllSolutions();
  result = NO_RESULT;
}

const voxel_c* getResultShape(const problem_c& problem) {
  zx_assert(problem.resultValid());
  return problem.puzzle.getShape(problem.result);
}

voxel_c* getResultShape(problem_c& problem) {
  zx_assert(problem.resultValid());
  return problem.puzzle.getShape(problem.result);
}

// ------------------------------------------------------------ colour rules

void problem_c::allowPlacement(unsigned int pc, unsigned int res) {
  zx_assert(pc <= puzzle.colorNumber());
  zx_assert(res <= puzzle.colorNumber());
  // Colour 0 is never stored: placementAllowed accepts it without a rule, and colorKey cannot pack
  // it.
  if (pc && res) colorConstraints.insert(colorKey(pc, res));
}

void problem_c::disallowPlacement(unsigned int pc, unsigned int res) {
  zx_assert(pc <= puzzle.colorNumber());
  zx_assert(res <= puzzle.colorNumber());
  if (pc && res) colorConstraints.erase(colorKey(pc, res));
}

bool problem_c::placementAllowed(unsigned int pc, unsigned int res) const {
  zx_assert(pc <= puzzle.colorNumber());
  zx_assert(res <= puzzle.colorNumber());
  // All other pairs are forbidden unless listed, equal colours included: (2, 2) needs its own
  // entry.
  if (puzzle.colorNumber() == 0 || pc == 0 || res == 0) return true;
  return colorConstraints.count(colorKey(pc, res)) != 0;
}

// ----------------------------------------------------------------- groups

void problem_c::setPartGroup(unsigned int partId, unsigned short group, unsigned short count) {
  zx_assert(partId < parts.size());
  std::vector<part_c::groupEntry>& groups = parts[partId]->groups;
  auto entry = std::find_if(groups.begin(), groups.end(), [group](const auto& g) { return g.group == group; });
  if (entry != groups.end()) {
    if (count)
      entry->count = count;
    else
      groups.erase(entry);
  } else if (group && count) {
    parts[partId]->addGroup(group, count);
  }
}

unsigned short problem_c::getNumberOfPartGroups(unsigned int partId) const {
  zx_assert(partId < parts.size());
  return static_cast<unsigned short>(parts[partId]->groups.size());
}

unsigned short problem_c::getPartGroupId(unsigned int partId, unsigned int groupId) const {
  zx_assert(partId < parts.size());
  zx_assert(groupId < parts[partId]->groups.size());
  return parts[partId]->groups[groupId].group;
}

unsigned short problem_c::getPartGroupCount(unsigned int partId, unsigned int groupId) const {
  zx_assert(partId < parts.size());
  zx_assert(groupId < parts[partId]->groups.size());
  return parts[partId]->groups[groupId].count;
}

// ---------------------------------------------- solutions, stash and solver

void problem_c::addSolution(assembly_c* assm) {
  zx_assert(assm);
  zx_assert(solveState == SS_SOLVING);
  std::lock_guard<std::recursive_mutex> lock(solutionsMutex);
  // The solution is numbered with the present value of numAssemblies, which is read but not
  // advanced here. Sorting by order 0 goes by this number.
  solutions.push_back(std::make_unique<solution_c>(assm, static_cast<unsigned int>(numAssemblies)));
}

template <class Disassembly>
void problem_c::insertSolution(assembly_c* assm, Disassembly* disassembly, unsigned int pos) {
  zx_assert(assm);
  zx_assert(solveState == SS_SOLVING);
  std::lock_guard<std::recursive_mutex> lock(solutionsMutex);
  auto sol = std::make_unique<solution_c>(assm, static_cast<unsigned int>(numAssemblies), disassembly,
                                          static_cast<unsigned int>(numSolutions));
  // A position at or past the end appends, so a caller may pass any large number to mean "last".
  if (pos < solutions.size())
    solutions.insert(solutions.begin() + pos, std::move(sol));
  else
    solutions.push_back(std::move(sol));
}

void problem_c::addSolution(assembly_c* assm, separation_c* disassembly, unsigned int pos) {
  insertSolution(assm, disassembly, pos);
}

void problem_c::addSolution(assembly_c* assm, separationInfo_c* disassembly, unsigned int pos) {
  insertSolution(assm, disassembly, pos);
}

void problem_c::removeSolution(unsigned int sol) {
  std::lock_guard<std::recursive_mutex> lock(solutionsMutex);
  // Checked under the lock, so the list cannot shrink between the check and the erase.
  zx_assert(sol < solutions.size());
  solutions.erase(solutions.begin() + sol);
}

// Returns to the state in which setAssembler accepts a fresh solver: SS_UNSOLVED with zero
// counters. The stash is not touched.
void problem_c::removeAllSolutions() {
  std::lock_guard<std::recursive_mutex> lock(solutionsMutex);
  solutions.clear();
  assembler.reset();
  assemblerPosition.clear();
  solveState = SS_UNSOLVED;
  numAssemblies = 0;
  numSolutions = 0;
  usedTime = 0;
}

// `by` indexes this table: 0 assembly number, 1 disassembly, 2 moves, 3 pieces; other values do
// nothing. As the sort is stable, ties keep the order of the sort before.
void problem_c::sortSolutions(int by) {
  static constexpr bool (*orders[])(const solutionPtr&, const solutionPtr&) = {
      compareByAssemblyNum, compareByDisassembly, compareByMoves, compareByPieces};
  if (by < 0 || by >= int(std::size(orders))) return;
  std::lock_guard<std::recursive_mutex> lock(solutionsMutex);
  stableSort(solutions, orders[by]);
}

void problem_c::stashAssemblies(std::vector<std::unique_ptr<assembly_c>> assemblies) {
  if (assemblies.empty()) return;
  std::lock_guard<std::recursive_mutex> lock(solutionsMutex);
  for (auto& a : assemblies) stashedAssemblies.push_back(std::move(a));
}

std::vector<std::unique_ptr<assembly_c>> problem_c::takeStashedAssemblies() {
  std::lock_guard<std::recursive_mutex> lock(solutionsMutex);
  std::vector<std::unique_ptr<assembly_c>> taken;
  // Swapping under the lock hands over everything at once and leaves the stash empty, so no
  // assembly is taken twice.
  taken.swap(stashedAssemblies);
  return taken;
}

// Installs a solver in one of two ways: with a position read from a file it resumes that one,
// otherwise it starts fresh. On any error the solver passed in is destroyed on return and not
// installed.
assembler_c::errState problem_c::setAssembler(std::unique_ptr<assembler_c> solver) {
  if (!assemblerPosition.empty()) {
    zx_assert(solveState == SS_SOLVING);
    const assembler_c::errState r = solver->setPosition(assemblerPosition.c_str(), assemblerVersion.c_str());
    if (r == assembler_c::ERR_NONE) {
      // From here on save asks the solver itself for its position, so the text has served its
      // purpose.
      assemblerPosition.clear();
      assembler = std::move(solver);
    } else if (r == assembler_c::ERR_RESTORE_MULTICORE) {
      // The old progress cannot be continued, so solutions, counters, stash and position all go.
      // With the position empty, the next call takes the fresh path below.
      removeAllSolutions();
      takeStashedAssemblies();
      assemblerVersion.clear();
    } else {
      solveState = SS_UNSOLVED;
    }
    return r;
  }
  zx_assert(solveState == SS_UNSOLVED);
  zx_assert(numAssemblies == 0);
  zx_assert(numSolutions == 0);
  solveState = SS_SOLVING;
  assembler = std::move(solver);
  return assembler_c::ERR_NONE;
}

// ---------------------------------------------------------- problem element

void problem_c::save(xmlWriter_c& xml) const {
  // Read once, so that the state attribute and the decision to write an assembler element agree.
  const int32_t state = solveState;
  xml.newTag("problem");
  if (!name.empty()) xml.newAttrib("name", name);
  // Going through 32 bits keeps a negative state from being widened to a 64-bit number;
  // readDecimal restores the sign.
  xml.newAttrib("state", static_cast<unsigned long>(static_cast<uint32_t>(state)));
  if (state != SS_UNSOLVED) {
    xml.newAttrib("assemblies", static_cast<unsigned long>(numAssemblies.load()));
    xml.newAttrib("solutions", static_cast<unsigned long>(numSolutions.load()));
    xml.newAttrib("time", static_cast<unsigned long>(usedTime.load()));
  }
  if (maxHoles != -1) xml.newAttrib("maxHoles", static_cast<long>(maxHoles));

  // The shapes have to precede the solutions, because the reader builds each solution with the
  // number of pieces counted up to that point.
  saveShapes(xml);

  xml.newTag("result");
  xml.newAttrib("id", static_cast<unsigned long>(result));
  xml.endTag("result");

  xml.newTag("bitmap");
  // Both halves are written as packed, counting from 0: the rule for piece colour 3 on result
  // colour 2 appears as 2 and 1.
  for (uint32_t key : colorConstraints) {
    xml.newTag("pair");
    xml.newAttrib("piece", static_cast<unsigned long>(key >> 16));
    xml.newAttrib("result", static_cast<unsigned long>(key & 0xFFFF));
    xml.endTag("pair");
  }
  xml.endTag("bitmap");

  // A position loaded but not yet given to a solver is written back as it came, so loading and
  // saving without solving loses nothing.
  if (state == SS_SOLVING) {
    if (assembler) {
      assembler->save(xml);
    } else if (!assemblerPosition.empty() && !assemblerVersion.empty()) {
      xml.newTag("assembler");
      xml.newAttrib("version", assemblerVersion);
      xml.addContent(assemblerPosition);
      xml.endTag("assembler");
    }
  }

  if (!solutions.empty()) {
    xml.newTag("solutions");
    for (const auto& s : solutions) s->save(xml);
    xml.endTag("solutions");
  }

  if (!stashedAssemblies.empty()) {
    xml.newTag("stashedAssemblies");
    for (const auto& a : stashedAssemblies) a->save(xml);
    xml.endTag("stashedAssemblies");
  }

  xml.endTag("problem");
}

void problem_c::saveShapes(xmlWriter_c& xml) const {
  xml.newTag("shapes");
  for (const auto& p : parts) {
    xml.newTag("shape");
    xml.newAttrib("id", static_cast<unsigned long>(p->shapeId));
    if (p->min == p->max) {
      xml.newAttrib("count", static_cast<unsigned long>(p->min));
    } else {
      xml.newAttrib("min", static_cast<unsigned long>(p->min));
      xml.newAttrib("max", static_cast<unsigned long>(p->max));
    }
    // One group covering the whole maximum is written as an attribute; readShape expands it again
    // with `max` as its count. Group 0 means no group and is left out in both forms.
    if (p->groups.size() == 1 && p->groups[0].count == p->max) {
      if (p->groups[0].group) xml.newAttrib("group", static_cast<unsigned long>(p->groups[0].group));
    } else {
      for (const part_c::groupEntry& g : p->groups) {
        if (!g.group) continue;
        xml.newTag("group");
        xml.newAttrib("group", static_cast<unsigned long>(g.group));
        xml.newAttrib("count", static_cast<unsigned long>(g.count));
        xml.endTag("group");
      }
    }
    xml.endTag("shape");
  }
  xml.endTag("shapes");
}

problem_c::problem_c(puzzle_c& puz, xmlParser_c& pars) : problem_c(puz) {
  pars.require(xmlParser_c::START_TAG, "problem");
  readAttributes(pars);

  // Grows while the shapes are read and is passed on to the solutions and the stash.
  unsigned int pieces = 0;
  while (pars.nextTag() == xmlParser_c::START_TAG) {
    const std::string child = pars.getName();
    if (child == "shapes")
      readShapes(pars, pieces);
    else if (child == "result")
      readResult(pars);
    else if (child == "bitmap")
      readBitmap(pars);
    else if (child == "assembler")
      readAssembler(pars);
    else if (child == "solutions")
      readEntries(pars, "solutions", "solution", pieces, puzzle.getGridType(), solutions);
    else if (child == "stashedAssemblies")
      readEntries(pars, "stashedAssemblies", "assembly", pieces, puzzle.getGridType(), stashedAssemblies);
    else
      pars.skipSubTree();
  }

  // Any number outside the puzzle's shapes is folded into NO_RESULT, so the rest of the class
  // meets just one form of "no result".
  if (result >= puzzle.getNumberOfShapes()) result = NO_RESULT;
  // Checked last, because only now is the list of parts complete.
  requireOnePlacementPerPiece(pars);
  pars.require(xmlParser_c::END_TAG, "problem");
}

void problem_c::readAttributes(xmlParser_c& pars) {
  name = pars.getAttributeValue("name");
  const std::string holes = pars.getAttributeValue("maxHoles");
  if (!holes.empty()) maxHoles = readDecimal(holes);
  const std::string state = pars.getAttributeValue("state");
  if (!state.empty()) solveState = readDecimal(state);
  // An unsolved problem keeps the zero counters of the constructor, which setAssembler insists on.
  if (solveState == SS_UNSOLVED) return;
  numAssemblies = readDecimal64(pars.getAttributeValue("assemblies"));
  numSolutions = readDecimal64(pars.getAttributeValue("solutions"));
  usedTime = readDecimal64(pars.getAttributeValue("time"));
}

void problem_c::readShapes(xmlParser_c& pars, unsigned int& pieces) {
  while (pars.nextTag() == xmlParser_c::START_TAG) {
    if (pars.getName() == "shape")
      readShape(pars, pieces);
    else
      pars.skipSubTree();
    pars.require(xmlParser_c::END_TAG, "shape");
  }
  pars.require(xmlParser_c::END_TAG, "shapes");
}

void problem_c::readShape(xmlParser_c& pars, unsigned int& pieces) {
  const std::string id = pars.getAttributeValue("id");
  if (id.empty()) pars.exception("a shape node must have an 'idt' attribute");
  const uint16_t shape = static_cast<uint16_t>(readDecimal(id));

  uint16_t min = 1, max = 1;
  const std::string count = pars.getAttributeValue("count");
  const std::string minText = pars.getAttributeValue("min");
  const std::string maxText = pars.getAttributeValue("max");
  // `count` wins over `min` and `max`. If only one of those two is given it is ignored, and the
  // shape is used exactly once.
  if (!count.empty()) {
    min = max = static_cast<uint16_t>(readDecimal(count));
  } else if (!minText.empty() && !maxText.empty()) {
    min = static_cast<uint16_t>(readDecimal(minText));
    max = static_cast<uint16_t>(readDecimal(maxText));
    if (min > max) pars.exception("min of shape count must by <= max");
  }
  const uint16_t group = static_cast<uint16_t>(readDecimal(pars.getAttributeValue("group")));

  if (shape >= puzzle.getNumberOfShapes()) pars.exception("the shape ids must be for valid shapes");
  pieces += max;

  auto part = std::make_unique<part_c>(shape, min, max);
  // A group attribute stands for all pieces of the part, so child elements are not read in that
  // case. Both branches end on the shape's end tag, which readShapes requires.
  if (group) {
    part->addGroup(group, max);
    pars.skipSubTree();
  } else {
    while (pars.nextTag() == xmlParser_c::START_TAG) {
      if (pars.getName() == "group") {
        const std::string g = pars.getAttributeValue("group");
        const std::string c = pars.getAttributeValue("count");
        if (g.empty()) pars.exception("a group node must have a valid group attribute");
        if (c.empty()) pars.exception("a group node must have a valid count attribute");
        part->addGroup(static_cast<uint16_t>(readDecimal(g)), static_cast<uint16_t>(readDecimal(c)));
      }
      pars.skipSubTree();
    }
  }
  parts.push_back(std::move(part));
}

void problem_c::readResult(xmlParser_c& pars) {
  const std::string id = pars.getAttributeValue("id");
  if (id.empty()) pars.exception("the result node must have an 'id' attribute with content");
  result = static_cast<uint32_t>(readDecimal(id));
  pars.skipSubTree();
}

void problem_c::readBitmap(xmlParser_c& pars) {
  while (pars.nextTag() == xmlParser_c::START_TAG) {
    if (pars.getName() == "pair") {
      const std::string piece = pars.getAttributeValue("piece");
      const std::string res = pars.getAttributeValue("result");
      if (piece.empty()) pars.exception("a pair node must have a piece attribute");
      if (res.empty()) pars.exception("a pair node must have a result attribute");
      // The file already holds both halves counted from 0, so they are packed directly and not
      // through colorKey, which would subtract 1 again.
      colorConstraints.insert(static_cast<uint32_t>(readDecimal(res)) |
                              static_cast<uint32_t>(readDecimal(piece)) << 16);
    }
    pars.skipSubTree();
  }
  pars.require(xmlParser_c::END_TAG, "bitmap");
}

void problem_c::readAssembler(xmlParser_c& pars) {
  const std::string version = pars.getAttributeValue("version");
  if (version.empty()) {
    pars.skipSubTree();
    return;
  }
  assemblerVersion = version;
  // Steps from the start tag to the text and then to the end tag, so the position has to be the
  // element's only content.
  pars.next();
  assemblerPosition = pars.getText();
  pars.next();
  pars.require(xmlParser_c::END_TAG, "assembler");
}

// Solutions and stashed assemblies are read with the piece count of the
// parts before them; parts that come later would leave them one placement
// per piece short, and every later count edit would fail on them.
void problem_c::requireOnePlacementPerPiece(xmlParser_c& pars) const {
  const unsigned int pieces = getNumberOfPieces();
  for (const auto& s : solutions)
    if (s->assembly->placementCount() != pieces)
      pars.exception("the parts of a problem must come before its solutions");
  for (const auto& a : stashedAssemblies)
    if (a->placementCount() != pieces) pars.exception("the parts of a problem must come before its solutions");
}
