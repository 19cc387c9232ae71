/*
 * Measures, compares, prints and stores disassemblies in two forms: a tree of separations, and a
 * flat pre-order list holding the state counts of such a tree. Both forms hand their move text to
 * the same composer, which asks back for the text of each branch it wants. The tree's constructors
 * fill the branches first and then count the sequences, and the sequence lookup depends on that
 * count. The XML reader takes pieces, states and sub separations in that order, the order in which
 * saving writes them. The flat list has no pointers, so its methods find the removed branch by
 * scanning over the left one.
 */
#include "disassembly.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "assertion.h"
#include "xmlparser.h"
#include "xmlwriter.h"

namespace {

// Room that must remain after what has been written before the move text
// goes on with the next branch.
constexpr int MIN_ROOM = 5;
constexpr int TEXT_SIZE = 256;
// A piece further away than this on any axis has left the others.
constexpr int32_t REMOVED_DISTANCE = 10000;

// The values index the multi array, so both movesText2 methods must fill it with left first and
// removed second.
enum branch_e { LEFT_BRANCH, REMOVED_BRANCH };

// Writes a number cut to the room of the buffer; returns the characters
// written.
int printNumber(char* buf, int size, unsigned long value) {
  // snprintf returns the length the full number would need, not what it wrote. With size 5 and
  // value 123456 it returns 6 but stores "1234", and the minimum gives the true 4.
  int n = std::snprintf(buf, static_cast<size_t>(size), "%lu", value);
  return std::min(n, size - 1);
}

// The move text of one separation: its moves, then "." and the text of each
// branch (left first) that holds a separation of more than one move, as long
// as the room lasts. writeBranch(branch, buf, size) writes a branch's text.
template <class WriteBranch>
int composeMovesText(char* buf, int size, unsigned long moves, const bool multi[2], WriteBranch writeBranch) {
  // Without room for a terminating zero nothing may be written, not even an empty text.
  if (size <= 0) return 0;
  int len = printNumber(buf, size, moves);
  for (branch_e branch : {LEFT_BRANCH, REMOVED_BRANCH}) {
    // After the '.' at least 4 characters remain, enough for three digits and the zero. A branch
    // that no longer fits ends the loop, so a removed branch is not printed in place of a left one
    // that was cut.
    if (size - len < MIN_ROOM) break;
    if (!multi[branch]) continue;
    // This overwrites the terminating zero of the text so far; the branch text written behind it
    // brings a new one.
    buf[len++] = '.';
    len += writeBranch(branch, buf + len, size - len);
  }
  return len;
}

// Calls f on every separation of the tree: the node, its left branch and its
// removed branch.
template <class Sep, class F>
void forEachSeparation(Sep* sep, F f) {
  // Only left branches recurse, while the chain of removed branches is walked by the loop. A null
  // sep is an empty tree and calls nothing.
  for (; sep; sep = sep->removed.get()) {
    f(*sep);
    if (sep->left) forEachSeparation(sep->left.get(), f);
  }
}

// Text that does not start with a number gives 0, which the caller then compares with the expected
// count.
unsigned int readCount(const std::string& text) {
  return static_cast<unsigned int>(std::strtoul(text.c_str(), nullptr, 10));
}

// The count may be smaller than the list but never larger, as the index is not checked here;
// state_c::save asserts it beforehand.
void writeNumbers(std::ostream& out, const std::vector<int32_t>& list, unsigned int count) {
  for (unsigned int i = 0; i < count; i++) {
    if (i) out << ' ';
    out << list[i];
  }
}

}  // namespace

// Being an ordinary function, it lets the getNumbers template in the header throw the parser's
// exception while the header only forward declares the parser.
void disassemblyNumberError(const char* message) { throw xmlParserException_c(message); }

// Running to the longer count works because getSequenceLength gives 0 past the end. Lengths 3 5
// against 3 5 2 tie twice, then 0 < 2 yields -1, so a disassembly that is a prefix of another
// sorts first.
int disassembly_c::compare(const disassembly_c* other) const {
  unsigned int n = std::max(getNumSequences(), other->getNumSequences());
  for (unsigned int i = 0; i < n; i++) {
    unsigned int a = getSequenceLength(i);
    unsigned int b = other->getSequenceLength(i);
    if (a < b) return -1;
    if (a > b) return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- state_c

state_c::state_c(unsigned int pn) : dx(pn, 0), dy(pn, 0), dz(pn, 0) {}

// The piece count is not used to cut or extend the lists; it must equal the size of the source
// state.
state_c::state_c(const state_c* s, unsigned int pn) : dx(s->dx), dy(s->dy), dz(s->dz) {
  zx_assert(dx.size() == pn && dy.size() == pn && dz.size() == pn);
}

// The three lists may come in any order, but all must be there, and each must hold exactly pn
// numbers.
state_c::state_c(xmlParser_c& pars, unsigned int pn) {
  pars.require(xmlParser_c::START_TAG, "state");
  bool gotX = false, gotY = false, gotZ = false;

  while (pars.nextTag() == xmlParser_c::START_TAG) {
    const std::string child = pars.getName();
    std::vector<int32_t>* list = nullptr;
    bool* got = nullptr;
    if (child == "dx") {
      list = &dx;
      got = &gotX;
    } else if (child == "dy") {
      list = &dy;
      got = &gotY;
    } else if (child == "dz") {
      list = &dz;
      got = &gotZ;
    } else {
      // the events of an unknown child end the reading with an error below
      continue;
    }
    // The size has to be set before the reading, since getNumbers fills exactly the given range
    // and throws on too many or too few numbers.
    list->resize(pn);
    // an element without text reads as no numbers at all
    pars.next();
    getNumbers(pars.getText(), list->begin(), list->end(), true);
    pars.next();
    pars.require(xmlParser_c::END_TAG, child);
    *got = true;
  }

  // The loop ends on any event that is not a start tag, so the end tag still has to be confirmed.
  if (pars.getEventType() != xmlParser_c::END_TAG) pars.exception("expected new tag but found something else");
  if (!gotX || !gotY || !gotZ) pars.exception("disassembly state needs dx, dy and dz subnode");
  pars.require(xmlParser_c::END_TAG, "state");
}

void state_c::set(unsigned int piece, int x, int y, int z) {
  zx_assert(piece < dx.size());
  dx[piece] = x;
  dy[piece] = y;
  dz[piece] = z;
}

// The limit itself still counts as present: 10000 is not removed, 10001 and -10001 are, and one
// axis is enough.
bool state_c::pieceRemoved(unsigned int i) const {
  zx_assert(i < dx.size());
  auto far = [](int32_t v) { return v > REMOVED_DISTANCE || v < -REMOVED_DISTANCE; };
  return far(dx[i]) || far(dy[i]) || far(dz[i]);
}

void state_c::save(xmlWriter_c& xml, unsigned int pn) const {
  zx_assert(pn <= dx.size());
  xml.newTag("state");
  const char* names[3] = {"dx", "dy", "dz"};
  const std::vector<int32_t>* lists[3] = {&dx, &dy, &dz};
  for (int i = 0; i < 3; i++) {
    xml.newTag(names[i]);
    writeNumbers(xml.addContent(), *lists[i], pn);
    xml.endTag(names[i]);
  }
  xml.endTag("state");
}

// ----------------------------------------------------------- separation_c

separation_c::separation_c(separation_c* r, separation_c* l, const std::vector<unsigned int>& pcs)
    : separation_c(std::unique_ptr<separation_c>(r), std::unique_ptr<separation_c>(l), pcs) {}

// The branches are moved into the members before the body runs, so the counting has to look at the
// members; r and l are empty by then.
separation_c::separation_c(std::unique_ptr<separation_c> r, std::unique_ptr<separation_c> l,
                           const std::vector<unsigned int>& pcs)
    : pieces(pcs), removed(std::move(r)), left(std::move(l)), numSequences(0) {
  countSequences();
}

// Copies recursively, so no state or branch is shared with the source. Each copied state is
// asserted to have as many entries as there are pieces. The sequence count can be taken over
// because the copy has the same shape.
separation_c::separation_c(const separation_c* cpy) : pieces(cpy->pieces), numSequences(cpy->numSequences) {
  for (const auto& st : cpy->states) states.push_back(std::make_unique<state_c>(st.get(), pieces.size()));
  if (cpy->removed) removed = std::make_unique<separation_c>(cpy->removed.get());
  if (cpy->left) left = std::make_unique<separation_c>(cpy->left.get());
}

separation_c::separation_c(xmlParser_c& pars, unsigned int pieceCount) : numSequences(0) {
  pars.require(xmlParser_c::START_TAG, "separation");

  while (pars.nextTag() == xmlParser_c::START_TAG) {
    const std::string child = pars.getName();
    if (child == "pieces") {
      std::string count = pars.getAttributeValue("count");
      if (count.empty()) pars.exception("pieces node needs a 'count' attribute");
      if (readCount(count) != pieceCount) pars.exception("the number of pieces in the count array is not as expected");
      pars.next();
      pars.require(xmlParser_c::TEXT, "");
      pieces.assign(pieceCount, 0);
      getNumbers(pars.getText(), pieces.begin(), pieces.end(), false);
      // The test for duplicates sorts a copy, because the order of pieces matters: entry i of
      // every state belongs to pieces[i].
      std::vector<unsigned int> sorted(pieces);
      std::sort(sorted.begin(), sorted.end());
      if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        pars.exception("the pieces of a separation must be distinct");
      pars.next();
      pars.require(xmlParser_c::END_TAG, "pieces");
    } else if (child == "state") {
      if (pieces.empty()) pars.exception("there must be a pieces array before the states");
      // readBranch derives the branch sizes from the last state, so no state may follow once a
      // branch has been read.
      if (removed || left) pars.exception("there are states behind the sub separations");
      states.push_back(std::make_unique<state_c>(pars, pieces.size()));
    } else if (child == "separation") {
      readBranch(pars, pieceCount);
    } else {
      pars.skipSubTree();
    }
  }

  if (states.empty()) pars.exception("there are no state nodes in the separation");
  pars.require(xmlParser_c::END_TAG, "separation");
  // Comes last because it adds up the counts of the branches, which their own constructors have
  // set by now.
  countSequences();
}

// Each branch expects fewer pieces than its parent, so the nesting of the
// reader is bounded by the piece count of the root.
void separation_c::readBranch(xmlParser_c& pars, unsigned int pieceCount) {
  if (states.empty()) pars.exception("a sub separation needs a state before it");

  // The last state decides how the pieces split. With 5 pieces of which 2 are far away, the
  // removed branch must list 2 pieces and the left branch 3.
  const state_c& last = *states.back();
  unsigned int removedCount = 0;
  for (unsigned int i = 0; i < last.getPiecenumber(); i++)
    if (last.pieceRemoved(i)) removedCount++;
  unsigned int leftCount = last.getPiecenumber() - removedCount;
  // With both parts non-empty, each count is at least 1 and below the parent's, which is what
  // makes the nesting end.
  if (removedCount == 0 || leftCount == 0 || pieceCount == 0)
    pars.exception("there need to be pieces in both parts of the tree");

  std::string type = pars.getAttributeValue("type");
  if (type.empty()) pars.exception("sub-sepatations need to have a type field");
  if (type == "removed") {
    if (removed) pars.exception("more than one removed branch in disassembly");
    removed = std::make_unique<separation_c>(pars, removedCount);
  } else if (type == "left") {
    if (left) pars.exception("more than one left branch in disassembly");
    left = std::make_unique<separation_c>(pars, leftCount);
  } else {
    pars.exception("subnodes must have either left or removed type");
  }
}

separation_c::~separation_c() = default;

// Uses the stored counts of the direct branches only, so those must be final before. A node with
// two leaves gets 1 + 1 + 1 = 3.
void separation_c::countSequences() {
  numSequences = 1 + (left ? left->numSequences : 0) + (removed ? removed->numSequences : 0);
}

// A run of n states has n - 1 moves between them. Without states the subtraction would wrap
// around, hence the assertion. A root of 6 states with a left leaf of 2 gives 5 + 1 = 6.
unsigned int separation_c::sumMoves() const {
  zx_assert(states.size());
  unsigned int moves = static_cast<unsigned int>(states.size() - 1);
  if (removed) moves += removed->sumMoves();
  if (left) moves += left->sumMoves();
  return moves;
}

std::string separation_c::movesText() const {
  char buf[TEXT_SIZE];
  movesText2(buf, TEXT_SIZE);
  return buf;
}

int separation_c::movesText2(char* buf, int size) const {
  zx_assert(states.size() > 0);
  const bool multi[2] = {left && left->containsMultiMoves(), removed && removed->containsMultiMoves()};
  // The composer calls back only for branches whose multi flag is set, so the pointer picked here
  // is not null. With 6 states at the root, 2 in a left leaf and 4 in a removed leaf the text is
  // "5.3", as the single move on the left is dropped.
  return composeMovesText(buf, size, states.size() - 1, multi, [this](branch_e b, char* out, int room) {
    return (b == LEFT_BRANCH ? left : removed)->movesText2(out, room);
  });
}

// Numbers the sequences in pre-order: this node, the whole left branch, then the removed one. If
// left holds 3 sequences, x = 4 becomes 3 after the node and 0 after the left branch, which is the
// top of the removed branch.
unsigned int separation_c::getSequenceLength(unsigned int x) const {
  if (x == 0) return static_cast<unsigned int>(states.size());
  x--;
  if (left) {
    if (x < left->numSequences) return left->getSequenceLength(x);
    x -= left->numSequences;
  }
  return removed ? removed->getSequenceLength(x) : 0;
}

// More than two states means more than one move.
bool separation_c::containsMultiMoves() const {
  return states.size() > 2 || (left && left->containsMultiMoves()) || (removed && removed->containsMultiMoves());
}

// States go in at the front, so a caller builds the sequence backwards, beginning with the final
// state.
void separation_c::addstate(std::unique_ptr<state_c> st) {
  zx_assert(st->getPiecenumber() == pieces.size());
  states.push_front(std::move(st));
}

void separation_c::addstate(state_c* st) { addstate(std::unique_ptr<state_c>(st)); }

// The reader rejects states before pieces and states behind a branch, so this order must stay. The
// root may go without a type, since only readBranch asks for one.
void separation_c::save(xmlWriter_c& xml, int type) const {
  xml.newTag("separation");
  if (type == 1) xml.newAttrib("type", std::string("left"));
  if (type == 2) xml.newAttrib("type", std::string("removed"));

  xml.newTag("pieces");
  xml.newAttrib("count", static_cast<unsigned long>(pieces.size()));
  std::ostream& out = xml.addContent();
  for (size_t i = 0; i < pieces.size(); i++) {
    if (i) out << ' ';
    out << pieces[i];
  }
  xml.endTag("pieces");

  for (const auto& st : states) st->save(xml, static_cast<unsigned int>(pieces.size()));
  if (removed) removed->save(xml, 2);
  if (left) left->save(xml, 1);
  xml.endTag("separation");
}

// The else matters: a number just changed from s1 to s2 must not be changed back. States need no
// update, as they go by position in the list and not by piece number.
void separation_c::exchangeShape(unsigned int s1, unsigned int s2) {
  forEachSeparation(this, [s1, s2](separation_c& sep) {
    for (unsigned int& p : sep.pieces) {
      if (p == s1)
        p = s2;
      else if (p == s2)
        p = s1;
    }
  });
}

// Closes the gap left by cnt numbers starting at from. With from 3 and cnt 2, piece 6 becomes 4,
// while a 3 or 4 still in use anywhere in the tree trips the assertion.
void separation_c::removePieces(unsigned int from, unsigned int cnt) {
  // checked on the whole tree first, so that a failure changes nothing
  forEachSeparation(static_cast<const separation_c*>(this), [from, cnt](const separation_c& sep) {
    for (size_t i = 0; i < sep.pieces.size(); i++) {
      const std::vector<unsigned int>& pieces = sep.pieces;
      zx_assert(pieces[i] < from || pieces[i] >= from+cnt);
    }
  });
  forEachSeparation(this, [from, cnt](separation_c& sep) {
    for (unsigned int& p : sep.pieces)
      if (p >= from + cnt) p -= cnt;
  });
}

// Opens a gap of cnt unused numbers at from, the reverse of removePieces: with from 3 and cnt 2,
// piece 3 becomes 5 and piece 2 stays.
void separation_c::addNonPlacedPieces(unsigned int from, unsigned int cnt) {
  forEachSeparation(this, [from, cnt](separation_c& sep) {
    for (unsigned int& p : sep.pieces)
      if (p >= from) p += cnt;
  });
}

// ------------------------------------------------------- separationInfo_c

separationInfo_c::separationInfo_c(const separation_c* sep) { recursiveConstruction(sep); }

separationInfo_c::separationInfo_c(xmlParser_c& pars) {
  pars.require(xmlParser_c::START_TAG, "separationInfo");
  pars.next();
  pars.require(xmlParser_c::TEXT, "");
  const std::string text = pars.getText();

  // The range is tested after every digit, so value is at most UINT32_MAX before it is multiplied
  // by 10 and cannot overflow 64 bits.
  uint64_t value = 0;
  for (char c : text) {
    if (c == ' ') {
      values.push_back(static_cast<uint32_t>(value));
      value = 0;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + static_cast<uint64_t>(c - '0');
      if (value > UINT32_MAX) pars.exception("number too large in the disassemblyInformation tag");
    }
  }
  // The last number has no blank behind it, so it is stored here: "3 0 0" puts 3 and 0 in the list
  // inside the loop and the final 0 now.
  values.push_back(static_cast<uint32_t>(value));

  pars.next();
  pars.require(xmlParser_c::END_TAG, "separationInfo");

  // subtreeEnd answers one more than the list size when the tree never closes, and only then is
  // this true.
  if (subtreeEnd(0) > values.size()) pars.exception("the tree in the disassemblyInformation tag is incomplete");
}

// Recurses for the left branch and loops along the removed ones. A root of 6 states with a left
// leaf of 2 gives 6 2 0 0 0. A null sep gives a single 0, the empty tree.
void separationInfo_c::recursiveConstruction(const separation_c* sep) {
  for (; sep; sep = sep->removed.get()) {
    // a separation without states would read as a missing branch
    zx_assert(sep->states.size() > 0);
    values.push_back(static_cast<uint32_t>(sep->states.size()));
    if (sep->left)
      recursiveConstruction(sep->left.get());
    else
      values.push_back(0);
  }
  // Marks the missing removed branch at which the loop stopped.
  values.push_back(0);
}

// open counts the sub-trees still to be read. A node fills one and asks for two more, a 0 just
// fills one. In 6 2 0 0 0 from index 1, open goes 2, 1, 0 and the result is 4, where the root's
// removed branch begins.
unsigned int separationInfo_c::subtreeEnd(unsigned int start) const {
  int64_t open = 1;
  for (size_t i = start; i < values.size(); i++) {
    open += values[i] ? 1 : -1;
    if (open == 0) return static_cast<unsigned int>(i + 1);
  }
  return static_cast<unsigned int>(values.size() + 1);
}

void separationInfo_c::save(xmlWriter_c& xml) const {
  xml.newTag("separationInfo");
  std::ostream& out = xml.addContent();
  for (size_t i = 0; i < values.size(); i++) {
    if (i) out << ' ';
    out << values[i];
  }
  xml.endTag("separationInfo");
}

unsigned int separationInfo_c::sumMoves() const {
  unsigned int moves = 0;
  // Zeros stand for missing branches and must be skipped, since v - 1 would wrap around.
  for (uint32_t v : values)
    if (v) moves += v - 1;
  return moves;
}

std::string separationInfo_c::movesText() const {
  char buf[TEXT_SIZE];
  movesText2(buf, TEXT_SIZE, 0);
  return buf;
}

int separationInfo_c::movesText2(char* buf, int size, unsigned int start) const {
  if (size <= 0) return 0;
  // an empty tree (or an index past the list) has no moves to tell
  if (start >= values.size() || values[start] == 0) {
    buf[0] = 0;
    return 0;
  }
  // The left branch follows its node directly, and the removed branch starts where the left one
  // ends.
  const unsigned int leftStart = start + 1;
  const unsigned int removedStart = subtreeEnd(leftStart);
  const bool multi[2] = {containsMultiMoves(leftStart), containsMultiMoves(removedStart)};
  return composeMovesText(buf, size, values[start] - 1, multi, [&](branch_e b, char* out, int room) {
    return movesText2(out, room, b == LEFT_BRANCH ? leftStart : removedStart);
  });
}

// Uses the same open count as subtreeEnd to stop at the end of the sub-tree, so that a long
// sequence in a neighbouring branch is not counted.
bool separationInfo_c::containsMultiMoves(unsigned int start) const {
  int64_t open = 1;
  for (size_t i = start; i < values.size(); i++) {
    if (values[i] > 2) return true;
    open += values[i] ? 1 : -1;
    if (open == 0) return false;
  }
  return false;
}

// The zeros of missing branches count as sequences here, unlike in the tree: 6 2 0 0 0 has 5
// entries, its tree 2 sequences.
unsigned int separationInfo_c::getSequenceLength(unsigned int x) const { return x < values.size() ? values[x] : 0; }
