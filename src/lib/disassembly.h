#ifndef ZARVIX_DISASSEMBLY_H
#define ZARVIX_DISASSEMBLY_H

#include <cstdint>
#include <deque>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class xmlParser_c;
class xmlWriter_c;

/* How the pieces of one assembly come apart: either the full tree of
 * separations or its compact record.
 */
class disassembly_c {
public:
  virtual ~disassembly_c() = default;

  /* Total number of moves of the whole disassembly. */
  virtual unsigned int sumMoves() const = 0;
  /* The move text, for example "5.1.3"; at most 255 characters. */
  virtual std::string movesText() const = 0;
  /* Number of states of sequence x (0 past the last one). */
  virtual unsigned int getSequenceLength(unsigned int x) const = 0;
  virtual unsigned int getNumSequences() const = 0;

  /* -1, 0 or 1: the first sequence whose length differs decides. */
  int compare(const disassembly_c* other) const;
};

/* One state of a separation: per piece its position in the coordinates of
 * the assembly. A piece further away than 10000 on any axis is removed.
 */
class state_c {
public:
  explicit state_c(unsigned int pn);
  state_c(const state_c* s, unsigned int pn);
  state_c(xmlParser_c& pars, unsigned int pn);

  void set(unsigned int piece, int x, int y, int z);
  bool pieceRemoved(unsigned int i) const;
  unsigned int getPiecenumber() const { return static_cast<unsigned int>(dx.size()); }

  /* Writes the state element with the first pn entries of each list. */
  void save(xmlWriter_c& xml, unsigned int pn) const;

  std::vector<int32_t> dx;
  std::vector<int32_t> dy;
  std::vector<int32_t> dz;
};

/* The full disassembly tree: the pieces taking part, the states they move
 * through, and the separations of the group moved away (removed) and of the
 * group that stayed (left).
 */
class separation_c : public disassembly_c {
public:
  /* A separation without states; takes ownership of both branches. */
  separation_c(separation_c* r, separation_c* l, const std::vector<unsigned int>& pieces);
  separation_c(std::unique_ptr<separation_c> r, std::unique_ptr<separation_c> l,
               const std::vector<unsigned int>& pieces);
  /* Deep copy. */
  explicit separation_c(const separation_c* cpy);
  /* Reads a separation element that must hold exactly `pieces` pieces. */
  separation_c(xmlParser_c& pars, unsigned int pieces);
  ~separation_c() override;

  unsigned int sumMoves() const override;
  std::string movesText() const override;
  unsigned int getSequenceLength(unsigned int x) const override;
  unsigned int getNumSequences() const override { return numSequences; }

  /* Writes the move text into buf (at most size - 1 characters and the
   * terminating zero) and returns the number of characters written.
   */
  int movesText2(char* buf, int size) const;
  /* Whether this separation or one below it needs more than one move. */
  bool containsMultiMoves() const;

  /* Puts st in front of the states; the separation owns st from the call on. */
  void addstate(std::unique_ptr<state_c> st);
  void addstate(state_c* st);

  /* type 1: left branch, 2: removed branch, anything else: the root. */
  void save(xmlWriter_c& xml, int type) const;

  void exchangeShape(unsigned int s1, unsigned int s2);
  void removePieces(unsigned int from, unsigned int cnt);
  void addNonPlacedPieces(unsigned int from, unsigned int cnt);

  std::vector<unsigned int> pieces;
  std::deque<std::unique_ptr<state_c>> states;
  std::unique_ptr<separation_c> removed;
  std::unique_ptr<separation_c> left;
  uint32_t numSequences;

private:
  void readBranch(xmlParser_c& pars, unsigned int pieceCount);
  void countSequences();
};

/* The compact disassembly record: the number of states of every separation
 * in pre-order (node, left branch, removed branch), 0 for a missing branch.
 */
class separationInfo_c : public disassembly_c {
public:
  explicit separationInfo_c(const separation_c* sep);
  explicit separationInfo_c(xmlParser_c& pars);

  void save(xmlWriter_c& xml) const;

  unsigned int sumMoves() const override;
  std::string movesText() const override;
  unsigned int getSequenceLength(unsigned int x) const override;
  unsigned int getNumSequences() const override { return static_cast<unsigned int>(values.size()); }

  /* The move text of the sub-tree whose list begins at index start. */
  int movesText2(char* buf, int size, unsigned int start) const;
  /* Whether the sub-tree beginning at index start holds a value above 2. */
  bool containsMultiMoves(unsigned int start) const;

  std::vector<uint32_t> values;

private:
  void recursiveConstruction(const separation_c* sep);
  /* Index one past the sub-tree that begins at start. */
  unsigned int subtreeEnd(unsigned int start) const;
};

/* Reads the blank separated numbers of a disassembly text into
 * [begin, end), which must be filled exactly; with neg a number may carry a
 * minus sign. Errors are thrown as xmlParserException_c.
 */
template <class It>
void getNumbers(const std::string& text, It begin, It end, bool neg);

void disassemblyNumberError(const char* message);

template <class It>
void getNumbers(const std::string& text, It begin, It end, bool neg) {
  using value_type = typename std::iterator_traits<It>::value_type;
  static_assert(std::is_integral_v<value_type> && sizeof(value_type) <= 4);
  // magnitudes are collected in 64 bits and refused once they leave the
  // range of the target type, so no arithmetic ever overflows
  const uint64_t maxPositive = static_cast<uint64_t>(std::numeric_limits<value_type>::max());
  const uint64_t maxNegative = maxPositive + (std::is_signed_v<value_type> ? 1 : 0);

  uint64_t value = 0;
  bool digits = false;
  bool sign = false;

  auto store = [&]() {
    if (begin == end) disassemblyNumberError("too many numbers in disassembly");
    *begin = sign ? static_cast<value_type>(-static_cast<int64_t>(value)) : static_cast<value_type>(value);
    ++begin;
    value = 0;
    digits = false;
    sign = false;
  };

  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + static_cast<uint64_t>(c - '0');
      if (value > (sign ? maxNegative : maxPositive)) disassemblyNumberError("number too large in disassembly");
      digits = true;
    } else if (c == '-' && neg) {
      if (sign || digits) disassemblyNumberError("too many '-' signs in disassembly number");
      sign = true;
    } else if (c == ' ') {
      if (digits)
        store();
      else if (sign)
        disassemblyNumberError("only '-' encountered in disassembly");
    } else {
      disassemblyNumberError("not allowed character in disassembly");
    }
  }
  if (digits) store();
  if (begin != end) disassemblyNumberError("too few number in disassembly");
}

#endif
