#include "assembler_1.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

// A removed row is a hidden row that nothing brings back.
void assembler_1_c::remove_row(uint32_t r) { hiderow(r); }

void assembler_1_c::remove_column(uint32_t col) {
  uint32_t n = col;
  do {
    right[left[n]] = right[n];
    left[right[n]] = left[n];
    n = down[n];
  } while (n != col);
}

uint32_t assembler_1_c::clumpify() {
  constexpr uint64_t basis = 0xcbf29ce484222325ULL;
  constexpr uint64_t prime = 0x100000001b3ULL;

  std::vector<uint32_t> columns;
  for (uint32_t col = right[0]; col != 0; col = right[col]) columns.push_back(col);

  // Per column: its (row index, weight) pairs, and a hash of them and the bounds.
  std::vector<uint64_t> signatures;
  std::vector<size_t> start;
  std::vector<uint64_t> hashes;
  for (uint32_t col : columns) {
    start.push_back(signatures.size());
    uint64_t h = ((basis ^ colMin[col]) * prime ^ colMax[col]) * prime;
    size_t k = 0;
    for (uint32_t n = down[col]; n != col; n = down[n]) {
      while (k + 1 < piecePositions.size() && piecePositions[k + 1].node <= n) k++;
      signatures.push_back(k);
      signatures.push_back(weight[n]);
      h = ((h ^ k) * prime ^ weight[n]) * prime;
    }
    hashes.push_back(h);
  }
  start.push_back(signatures.size());

  const auto identical = [&](size_t i, size_t j) {
    const uint32_t a = columns[i], b = columns[j];
    return colMin[a] == colMin[b] && colMax[a] == colMax[b] &&
           std::equal(signatures.begin() + start[i], signatures.begin() + start[i + 1],
                      signatures.begin() + start[j], signatures.begin() + start[j + 1]);
  };

  uint32_t removed = 0;
  std::unordered_map<uint64_t, std::vector<size_t>> kept;
  for (size_t i = 0; i < columns.size(); i++) {
    std::vector<size_t>& same = kept[hashes[i]];
    const auto twin = std::find_if(same.begin(), same.end(), [&](size_t j) { return identical(i, j); });
    if (twin == same.end()) {
      same.push_back(i);
      continue;
    }
    remove_column(columns[i]);
    removed++;
    // The twin receives what the removed column would have received, so it
    // stands in for the removed cell in the hole count.
    std::replace(holeColumns.begin(), holeColumns.end(), columns[i], columns[*twin]);
  }
  return removed;
}

uint32_t assembler_1_c::removeDominatedRows() {
  std::vector<uint32_t> dominantCounts(firstRowNode);
  std::vector<uint32_t> collected;
  uint32_t removed = 0;
  for (uint32_t x = right[0]; x != 0; x = right[x]) {
    if (colMin[x] == 0) continue;
    std::fill(dominantCounts.begin(), dominantCounts.end(), 0);
    uint32_t rows = 0;
    for (uint32_t n = down[x]; n != x; n = down[n]) {
      for (uint32_t m = right[n]; m != n; m = right[m])
        if (weight[m] == colMax[colCount[m]]) dominantCounts[colCount[m]]++;
      rows++;
    }
    // Every row of x fills e by itself: once x gets its row, the rows of e outside x are excluded.
    for (uint32_t e = right[0]; e != 0; e = right[e]) {
      if (dominantCounts[e] != rows) continue;
      collected.clear();
      for (uint32_t g = down[e]; g != e; g = down[g]) {
        uint32_t n = right[g];
        while (n != g && colCount[n] != x) n = right[n];
        if (n == g) collected.push_back(g);
      }
      removed += collected.size();
      for (uint32_t g : collected) remove_row(g);
    }
  }
  return removed;
}

bool assembler_1_c::rowStillLinked(uint32_t r) const { return up[down[r]] == r && down[up[r]] == r; }

uint32_t assembler_1_c::trialPlacementPass() {
  std::vector<uint32_t> noted;
  for (const piecePosition& record : piecePositions) {
    reducePiece.store(record.part);
    const uint32_t r = record.node;
    if (!rowStillLinked(r)) continue;
    addRowWeights(r);
    // The rows that no longer fit, hidden as the search would hide them.
    hiderows(r);
    if (!open_column_conditions_fulfillable()) noted.push_back(r);
    unhiderows();
    removeRowWeights(r);
  }
  for (auto it = noted.rbegin(); it != noted.rend(); ++it) remove_row(*it);
  return noted.size();
}

void assembler_1_c::reduce() {
  uint32_t removedRows = 0, removedColumns = 0;
  // A matrix refused before its header row was built has nothing to remove.
  if (firstRowNode != 0) {
    removedColumns = clumpify();
    removedRows = removeDominatedRows();
    removedColumns += clumpify();
    for (uint32_t n = trialPlacementPass(); n != 0; n = trialPlacementPass()) removedRows += n;
    removedColumns += clumpify();
  }
  std::fprintf(stderr, "removed %u rows and %u columns\n", removedRows, removedColumns);
}
