/*
 * Places sets of pieces into groups whose counts run down as sets take them. newSet opens a set in
 * group 1, and addPieceToSet charges each piece to that set's group. When a count runs out, a
 * backtracking search moves the sets on to other groups. A part without a budget row for a group
 * counts as having nothing left there.
 */
#include "grouping.h"

#include "assertion.h"

grouping_c::grouping_c() : numGroups(0), failed(false) {}

grouping_c::budget_s* grouping_c::findRow(uint32_t part, uint32_t group) {
  for (budget_s& row : budget)
    if (row.part == part && row.group == group) return &row;
  return nullptr;
}

void grouping_c::addPieces(unsigned int part, unsigned int group, unsigned int count) {
  if (group == 0) return;
  if (budget_s* row = findRow(part, group)) {
    row->count += int32_t(count);
    return;
  }
  budget.push_back({part, group, int32_t(count)});
  if (group + 1 > numGroups) numGroups = group + 1;
}

void grouping_c::giveBack(const set& s, uint32_t g, size_t n) {
  for (size_t i = 0; i < n; i++) findRow(s.pieces[i], g)->count++;
}

bool grouping_c::takeCounts(const set& s, uint32_t g) {
  for (size_t i = 0; i < s.pieces.size(); i++) {
    budget_s* row = findRow(s.pieces[i], g);
    if (!row || row->count <= 0) {
      giveBack(s, g, i);
      return false;
    }
    row->count--;
  }
  return true;
}

void grouping_c::reSet() {
  // A failed search has already given every count back, so returning them again would inflate the
  // budget.
  if (!failed)
    for (const set& s : sets) giveBack(s, s.currentGroup, s.pieces.size());
  sets.clear();
  failed = false;
}

void grouping_c::newSet() {
  if (!failed) sets.push_back({1, {}});
}

bool grouping_c::addPieceToSet(unsigned int part) {
  if (failed) return false;
  zx_assert(sets.size() > 0);

  set& last = sets.back();
  last.pieces.push_back(part);
  budget_s* row = findRow(part, last.currentGroup);
  if (row && row->count > 0) {
    row->count--;
    return true;
  }
  // The new piece took no count, so its entry at the end is left out.
  giveBack(last, last.currentGroup, last.pieces.size() - 1);

  // Sets before r hold their counts, r and the sets after it hold none.
  size_t r = sets.size() - 1;
  for (;;) {
    sets[r].currentGroup++;
    if (sets[r].currentGroup < numGroups) {
      if (!takeCounts(sets[r], sets[r].currentGroup)) continue;
      if (++r == sets.size()) return true;
      continue;
    }
    sets[r].currentGroup = 0;
    if (r == 0) {
      failed = true;
      return false;
    }
    r--;
    giveBack(sets[r], sets[r].currentGroup, sets[r].pieces.size());
  }
}
