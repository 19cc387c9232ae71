#ifndef ZARVIX_ASSEMBLER_0_LINKS_H
#define ZARVIX_ASSEMBLER_0_LINKS_H

#include <cstdint>
#include <vector>

/* A choice of a search prefix: the column in the low 32 bits and the node
 * of the chosen row in the high 32 bits.
 */
inline uint64_t prefixEntry(uint32_t column, uint32_t row) { return column | (uint64_t(row) << 32); }
inline uint32_t prefixColumn(uint64_t entry) { return static_cast<uint32_t>(entry); }
inline uint32_t prefixRow(uint64_t entry) { return static_cast<uint32_t>(entry >> 32); }

/* Prefixes are split no deeper than this, so that a task keeps some search. */
inline uint32_t splitDepthLimit(uint32_t pieces) { return pieces > 1 ? pieces - 1 : 1; }

/* The steps of the dancing-links search over the four link vectors of a
 * matrix (left, right, up/down interleaved, and per node its column or, for
 * a header, its row count). The solver works on its own vectors and every
 * parallel worker on private copies; both go through this one view.
 */
class linkView {
public:
  linkView(std::vector<uint32_t>& left, std::vector<uint32_t>& right, std::vector<uint32_t>& upDown,
           std::vector<uint32_t>& colCount)
      : left(left.data()), right(right.data()), upDown(upDown.data()), colCount(colCount.data()) {}

  uint32_t up(uint32_t n) const { return upDown[2 * n]; }
  uint32_t down(uint32_t n) const { return upDown[2 * n + 1]; }

  /* Unlinks the header, then every other node of each row of the column. */
  void cover(uint32_t col) const {
    right[left[col]] = right[col];
    left[right[col]] = left[col];
    for (uint32_t r = down(col); r != col; r = down(r))
      for (uint32_t n = right[r]; n != r; n = right[n]) {
        upDown[2 * down(n)] = up(n);
        upDown[2 * up(n) + 1] = down(n);
        colCount[colCount[n]]--;
      }
  }

  /* The exact reverse of cover. */
  void uncover(uint32_t col) const {
    for (uint32_t r = up(col); r != col; r = up(r))
      for (uint32_t n = left[r]; n != r; n = left[n]) {
        colCount[colCount[n]]++;
        upDown[2 * down(n)] = n;
        upDown[2 * up(n) + 1] = n;
      }
    left[right[col]] = col;
    right[left[col]] = col;
  }

  /* Covers the columns of the other nodes of the row, going right. */
  void coverRow(uint32_t node) const {
    for (uint32_t n = right[node]; n != node; n = right[n]) cover(colCount[n]);
  }

  /* Uncovers the columns of the other nodes of the row, going left. */
  void uncoverRow(uint32_t node) const {
    for (uint32_t n = left[node]; n != node; n = left[n]) uncover(colCount[n]);
  }

  /* Places the choices of a prefix in order: each column, then its row. */
  void replay(const std::vector<uint64_t>& prefix) const {
    for (uint64_t entry : prefix) {
      cover(prefixColumn(entry));
      coverRow(prefixRow(entry));
    }
  }

  /* Takes the choices of a replayed prefix back, last first. */
  void undo(const std::vector<uint64_t>& prefix) const {
    for (auto it = prefix.rbegin(); it != prefix.rend(); ++it) {
      uncoverRow(prefixRow(*it));
      uncover(prefixColumn(*it));
    }
  }

  /* The first required column with the fewest rows; 0 when some required
   * column has none (a dead end) or none is left.
   */
  uint32_t chooseColumn() const {
    uint32_t best = 0, bestCount = UINT32_MAX;
    for (uint32_t c = right[0]; c != 0; c = right[c])
      if (colCount[c] < bestCount) {
        if (colCount[c] == 0) return 0;
        best = c;
        bestCount = colCount[c];
      }
    return best;
  }

  /* More optional columns without rows than the holes allow. */
  bool tooManyHoles(uint32_t optionalHead, uint32_t holes) const {
    uint32_t empty = 0;
    for (uint32_t c = right[optionalHead]; c != optionalHead; c = right[c])
      if (colCount[c] == 0 && ++empty > holes) return true;
    return false;
  }

  /* The column to branch on, or 0 when the position is a dead end: a
   * required column without rows, or more empty optional columns than holes.
   */
  uint32_t chooseBranch(uint32_t optionalHead, uint32_t holes) const {
    const uint32_t c = chooseColumn();
    return c == 0 || tooManyHoles(optionalHead, holes) ? 0 : c;
  }

  /* One step of the search whose stack of choices is rows/columns, at depth
   * pos: back at a depth that holds a row, the next row of its column;
   * at a new depth, the first row of the column to branch on. pos goes one
   * deeper, or one back (past 0 it wraps) when the column is exhausted or
   * the position is a dead end.
   */
  void step(uint32_t* rows, uint32_t* columns, uint32_t& pos, uint32_t optionalHead, uint32_t holes) const {
    // A local depth: the stores through rows and columns cannot alias it.
    const uint32_t d = pos;
    if (rows[d] != 0) {
      uncoverRow(rows[d]);
      rows[d] = down(rows[d]);
      if (rows[d] == columns[d]) {
        uncover(columns[d]);
        rows[d] = 0;
        pos = d - 1;
        return;
      }
    } else {
      const uint32_t c = chooseBranch(optionalHead, holes);
      if (c == 0) {
        pos = d - 1;
        return;
      }
      columns[d] = c;
      rows[d] = down(c);
      cover(c);
    }
    coverRow(rows[d]);
    pos = d + 1;
  }

  /* The share of the tree below depth `from` already searched, for a stack
   * that reaches depth `to` - 1: at each depth the rows above the current one
   * of its column count as done, read as a mixed-radix fraction.
   */
  static float searchedFraction(const std::vector<uint32_t>& upDown, const std::vector<uint32_t>& colCount,
                                const uint32_t* rows, const uint32_t* columns, uint32_t from, uint32_t to) {
    float f = 0;
    for (uint32_t i = to; i-- > from;) {
      const uint32_t c = columns[i], n = colCount[c];
      if (n == 0) continue;
      uint32_t k = 0;
      if (rows[i] != 0)
        for (uint32_t r = rows[i]; r != upDown[2 * c + 1] && k < n; r = upDown[2 * r]) k++;
      f = (f + k) / n;
    }
    return f;
  }

private:
  uint32_t* left;
  uint32_t* right;
  uint32_t* upDown;
  uint32_t* colCount;
};

#endif
