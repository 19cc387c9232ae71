/*
 * Writes a search position as a row of plain numbers and reads it back. save puts down either the
 * serial search's stacks or the tasks or prefixes a stopped parallel run left, then the hashes of
 * reported assemblies. setPosition works in three steps: parsePosition fills a SavedPosition,
 * validatePosition holds it against the matrix without changing it, and installPosition replays
 * the stacks and moves everything into place. The stacks name nodes by number, so the matrix must
 * already be built, and built as it was when saving.
 */
#include "assembler_1.h"

#include "resumereader.h"
#include "xmlwriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <ostream>
#include <utility>

namespace {

/* A length, then that many numbers (read as strtoull reads them when wide,
 * else as strtol); false when no whole list stands at the cursor.
 */
template <class T>
bool readList(resumeReader_c& in, std::vector<T>& list, bool wide) {
  list.clear();
  long length;
  if (!in.read(length)) return false;
  const uint32_t count = uint32_t(length);
  // Checked before reserve, so a corrupt length cannot ask for a huge allocation. A length of -1
  // has turned into 4294967295 and is held against the same limit.
  if (count > in.remaining()) return false;
  list.reserve(count);
  for (uint32_t i = 0; i < count; i++) {
    uint64_t value;
    long narrow;
    if (wide ? !in.read(value) : !in.read(narrow)) return false;
    list.push_back(T(wide ? value : uint64_t(narrow)));
  }
  return true;
}

/* The piece node, the first node, of the row that holds row node n. */
uint32_t rowOf(const std::vector<assembler_1_c::piecePosition>& positions, uint32_t n) {
  // The first row that starts after n is found, then the one before it is taken. With rows
  // starting at 20, 25 and 31, node 27 leads to 31 and back to 25. The positions must be sorted by
  // node, and n must not lie before the first row.
  const auto rec = std::upper_bound(positions.begin(), positions.end(), n,
                                    [](uint32_t v, const assembler_1_c::piecePosition& p) { return v < p.node; });
  return std::prev(rec)->node;
}

}  // namespace

/* A saved position as its text gives it, not yet checked against the matrix. */
struct assembler_1_c::SavedPosition {
  long flag = 0;
  SubtreeTask_1 stacks;
  std::vector<uint32_t> progressPos, progressCount;
  uint32_t mode = 0;
  std::vector<SubtreeTask_1> tasks;
  std::vector<std::vector<uint32_t>> prefixes;
  std::vector<uint64_t> hashes;

  /* The serial search's lists in the order the text holds them. */
  std::array<std::vector<uint32_t>*, 7> serialLists() {
    // The text has no labels, so save must write the lists in this same order.
    return {&stacks.rowStack,       &stacks.stateStack, &stacks.nodeStack,   &stacks.columnStack,
            &stacks.hiddenRowStack, &progressPos,       &progressCount};
  }
};

// After a stopped run with one prefix of rows 40 and 52 and no hashes the text is 1 0 0 0 0 0 0 0
// 2 1 2 40 52 0: the stale flag, seven empty lists, mode 2, one prefix, its length and rows, and
// an empty hash list.
void assembler_1_c::save(xmlWriter_c& xml) const {
  xml.newTag("assembler");
  xml.newAttrib("version", "2.1");
  std::ostream& out = xml.addContent();
  auto number = [&out](uint64_t v) { out << v << ' '; };
  auto list = [&number](const auto& values) {
    number(values.size());
    for (auto v : values) number(v);
  };

  number(stacksStale ? 1 : 0);
  const uint32_t mode = !savedTasks.empty() ? 1 : !savedPrefixes.empty() ? 2 : 0;
  if (mode == 0) {
    for (const std::vector<uint32_t>* l :
         {&rowStack, &stateStack, &nodeStack, &columnStack, &hiddenRowStack, &progressPos, &progressCount})
      list(*l);
  } else {
    for (int i = 0; i < 7; i++) number(0);
  }
  number(mode);
  if (mode == 1) {
    number(savedTasks.size());
    for (const SubtreeTask_1& t : savedTasks) {
      list(t.stateStack);
      list(t.nodeStack);
      list(t.columnStack);
      list(t.rowStack);
      list(t.hiddenRowStack);
    }
  } else if (mode == 2) {
    number(savedPrefixes.size());
    for (const std::vector<uint32_t>& p : savedPrefixes) list(p);
  }
  std::vector<uint64_t> hashes(reportedHashes.begin(), reportedHashes.end());
  std::sort(hashes.begin(), hashes.end());
  list(hashes);
  xml.endTag("assembler");
}

// Walks the levels from the root, with c, r and h as cursors into the column, row and hidden-row
// stacks. Without apply it only tests that the entries fit; with apply it repeats the search's
// cover and hide steps in their order, because the links depend on it. A task must end in a
// LEVEL_ENTER level with node 0.
bool assembler_1_c::replayStacks(const SubtreeTask_1& t, bool taskForm, bool apply) {
  const uint32_t nodes = left.size();
  auto isRow = [&](uint32_t n) { return n >= firstRowNode && n < nodes; };
  auto isColumn = [&](uint32_t c) { return c >= 1 && c < firstRowNode; };

  const size_t levels = t.stateStack.size();
  if (levels != t.nodeStack.size()) return false;
  if (taskForm && levels == 0) return false;
  // A row is added or hidden at most once along one path.
  std::vector<char> hidden;
  if (!apply) hidden.assign(nodes, 0);
  auto hideOnce = [&](uint32_t n) {
    if (!isRow(n)) return false;
    if (apply) {
      hiderow(n);
      return true;
    }
    return !std::exchange(hidden[rowOf(piecePositions, n)], 1);
  };

  size_t c = 0, r = 0, h = 0;
  const std::vector<uint32_t>& hs = t.hiddenRowStack;
  for (size_t level = 0; level < levels; level++) {
    const uint32_t state = t.stateStack[level], node = t.nodeStack[level];
    const bool last = level + 1 == levels;
    if (node != 0 && !isRow(node)) return false;
    if (state == LEVEL_ENTER) {
      // The root of a task, or a position saved before the first step.
      if (!last || (taskForm && node != 0)) return false;
      continue;
    }
    if (taskForm && last) return false;
    switch (state) {
      case LEVEL_COLUMN_CHOSEN:
        if (node != 0 || c >= t.columnStack.size() || !isColumn(t.columnStack[c])) return false;
        if (apply) cover_column_only(t.columnStack[c]);
        c++;
        break;
      case LEVEL_COLUMN_FULFILLED:
        // This level takes no new entry: it goes on with the column that the last
        // LEVEL_COLUMN_CHOSEN level took.
        if (c == 0 || !isRow(node) || colCount[node] != t.columnStack[c - 1]) return false;
        if (apply) cover_column_rows(t.columnStack[c - 1]);
        break;
      case LEVEL_ROW_ADDED:
        // Each added row owns two groups in the hidden stack, both opened by a 0. With 0 41 47 0
        // 52, rows 41 and 47 are hidden first, then the row's weights are added, then 52 is hidden
        // and h ends at 5.
        if (!isRow(node) || h >= hs.size() || hs[h] != 0) return false;
        while (h + 1 < hs.size() && hs[h + 1] != 0)
          if (!hideOnce(hs[++h])) return false;
        if (r >= t.rowStack.size() || !isRow(t.rowStack[r]) || colCount[t.rowStack[r]] != colCount[node])
          return false;
        if (apply) addRowWeights(t.rowStack[r]);
        r++;
        if (h + 1 >= hs.size() || hs[h + 1] != 0) return false;
        h += 2;
        while (h < hs.size() && hs[h] != 0)
          if (!hideOnce(hs[h++])) return false;
        break;
      default:
        return false;
    }
  }
  return c == t.columnStack.size() && r == t.rowStack.size() && h == hs.size();
}

assembler_c::errState assembler_1_c::parsePosition(const char* text, bool flagged, SavedPosition& saved) const {
  resumeReader_c in(text);
  if (flagged && (!in.read(saved.flag) || in.atEnd())) return ERR_RESTORE_CORRUPT;

  const std::array<std::vector<uint32_t>*, 7> serial = saved.serialLists();
  for (size_t i = 0; i < serial.size(); i++) {
    if (!readList(in, *serial[i], false)) return ERR_RESTORE_CORRUPT;
    // Only the last of the seven lists may end the text; the mode and what follows are optional,
    // and a text without them stays a serial position.
    if (i + 1 < serial.size() && in.atEnd()) return ERR_RESTORE_CORRUPT;
  }

  in.skipSpace();
  if (in.atEnd()) return ERR_NONE;
  long value;
  if (!in.read(value) || in.atEnd() || uint32_t(value) > 2) return ERR_RESTORE_CORRUPT;
  saved.mode = uint32_t(value);
  if (saved.mode != 0) {
    if (!in.read(value) || in.atEnd() || uint32_t(value) > in.remaining()) return ERR_RESTORE_CORRUPT;
    const uint32_t count = uint32_t(value);
    for (uint32_t j = 1; j <= count; j++) {
      if (saved.mode == 1) {
        SubtreeTask_1 t;
        for (std::vector<uint32_t>* l : {&t.stateStack, &t.nodeStack, &t.columnStack, &t.rowStack, &t.hiddenRowStack})
          if (!readList(in, *l, false) || in.atEnd()) return ERR_RESTORE_CORRUPT;
        saved.tasks.push_back(std::move(t));
      } else {
        std::vector<uint32_t> p;
        if (!readList(in, p, false) || (in.atEnd() && j < count)) return ERR_RESTORE_CORRUPT;
        if (!p.empty()) saved.prefixes.push_back(std::move(p));
      }
    }
  }
  in.skipSpace();
  // Hashes use the full 64 bits, and strtol would cap those above the range of long.
  if (!in.atEnd() && !readList(in, saved.hashes, true)) return ERR_RESTORE_CORRUPT;
  return ERR_NONE;
}

assembler_c::errState assembler_1_c::validatePosition(SavedPosition& saved) {
  // A set flag says the stacks went stale in a stopped run; without tasks or prefixes there is
  // nothing to resume from.
  if (saved.flag != 0 && saved.mode == 0) return ERR_RESTORE_MULTICORE;
  // The stacks, tasks and prefixes must fit this matrix before anything is installed.
  if (saved.mode != 0) {
    for (const std::vector<uint32_t>* l : saved.serialLists())
      if (!l->empty()) return ERR_RESTORE_CORRUPT;
  }
  for (const SubtreeTask_1& t : saved.tasks)
    if (!replayStacks(t, true, false)) return ERR_RESTORE_CORRUPT;
  for (const std::vector<uint32_t>& p : saved.prefixes)
    if (!prefixFits(p)) return ERR_RESTORE_CORRUPT;
  if (saved.mode == 0) {
    const std::vector<uint32_t>& states = saved.stacks.stateStack;
    // Every level that works through a column's rows has one progress entry.
    const size_t rowLevels = std::count_if(states.begin(), states.end(), [](uint32_t s) {
      return s == LEVEL_COLUMN_FULFILLED || s == LEVEL_ROW_ADDED;
    });
    if (saved.progressPos.size() != saved.progressCount.size() || saved.progressPos.size() != rowLevels)
      return ERR_RESTORE_CORRUPT;
    if (!replayStacks(saved.stacks, false, false)) return ERR_RESTORE_CORRUPT;
  }
  return ERR_NONE;
}

void assembler_1_c::installPosition(SavedPosition& saved) {
  savedTasks = std::move(saved.tasks);
  savedPrefixes = std::move(saved.prefixes);
  reportedHashes.insert(saved.hashes.begin(), saved.hashes.end());
  if (saved.mode != 0) {
    totalTasks = savedTasks.size() + savedPrefixes.size();
    finishedTasks = 0;
    stacksStale = false;
  }
  // The replay reads the stacks, so it comes before they are moved away. With tasks or prefixes
  // the stacks are empty and it changes nothing.
  replayStacks(saved.stacks, false, true);
  stateStack = std::move(saved.stacks.stateStack);
  nodeStack = std::move(saved.stacks.nodeStack);
  columnStack = std::move(saved.stacks.columnStack);
  rowStack = std::move(saved.stacks.rowStack);
  hiddenRowStack = std::move(saved.stacks.hiddenRowStack);
  progressPos = std::move(saved.progressPos);
  progressCount = std::move(saved.progressCount);
  if (saved.mode != 0) {
    // canUseSimd asks for exactly this root state, and parallelBitsetRun is what resumes
    // savedPrefixes.
    stateStack.assign(1, LEVEL_ENTER);
    nodeStack.assign(1, 0);
  }
  checkReportedHashes = !reportedHashes.empty();
}

assembler_c::errState assembler_1_c::setPosition(const char* text, const char* version) {
  if (text == nullptr) text = "";
  dropSavedWork();
  bitsetSearchDone = false;
  totalTasks = 0;
  finishedTasks = 0;

  if (version == nullptr || (std::strcmp(version, "2.1") != 0 && std::strcmp(version, "2.0") != 0))
    return ERR_RESTORE_FORMAT;

  // Only the newer form starts with the flag of a stopped parallel search.
  SavedPosition saved;
  errState result = parsePosition(text, std::strcmp(version, "2.1") == 0, saved);
  if (result == ERR_NONE) result = validatePosition(saved);
  if (result == ERR_NONE) installPosition(saved);
  return result;
}

bool assembler_1_c::prefixFits(const std::vector<uint32_t>& prefix) const {
  // The rows must be linked, distinct and keep every column within its maximum.
  std::vector<uint32_t> sums(firstRowNode, 0);
  std::vector<char> used(left.size(), 0);
  for (uint32_t id : prefix) {
    if (id < firstRowNode || id >= left.size()) return false;
    const uint32_t piece = rowOf(piecePositions, id);
    // A row unlinked by a reduction fails here, as does one named twice.
    if (up[down[piece]] != piece || down[up[piece]] != piece || std::exchange(used[piece], 1)) return false;
    bool named = false;
    uint32_t n = piece;
    do {
      named |= n == id;
      // The sums run over all rows of the prefix: if two rows each weigh 1 in a column with
      // maximum 1, the second brings the sum to 2 and the prefix is refused.
      if ((sums[colCount[n]] += weight[n]) > colMax[colCount[n]]) return false;
      n = right[n];
    } while (n != piece);
    // rowOf goes by number alone, so an id whose node was taken out of the row's ring, as
    // remove_column does, is caught only by this walk.
    if (!named) return false;
  }
  return true;
}
