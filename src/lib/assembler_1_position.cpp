#include "assembler_1.h"

#include "xmlwriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ostream>
#include <utility>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/* One number read as strtol (strtoull for wide values) reads it; false when
 * none stands at text[pos]. pos moves past it.
 */
bool readNumber(const char* text, uint32_t& pos, uint64_t& value, bool wide) {
  const char* start = text + pos;
  char* end = nullptr;
  value = wide ? uint64_t(std::strtoull(start, &end, 10)) : uint64_t(std::strtol(start, &end, 10));
  if (end == start) return false;
  pos += uint32_t(end - start);
  return true;
}

template <class T>
uint32_t readList(const char* text, uint32_t len, uint32_t pos, std::vector<T>& list, bool wide) {
  list.clear();
  const uint32_t begin = pos;
  uint64_t length;
  if (!readNumber(text, pos, length, false)) return 0;
  // Every value takes at least one character: a longer list cannot be there.
  if (uint32_t(length) > len - pos) return 0;
  list.reserve(uint32_t(length));
  for (uint32_t i = 0; i < uint32_t(length); i++) {
    uint64_t v;
    if (!readNumber(text, pos, v, wide)) return 0;
    list.push_back(T(v));
  }
  return pos - begin;
}

/* The piece node, the first node, of the row that holds row node n. */
uint32_t rowOf(const std::vector<assembler_1_c::piecePosition>& positions, uint32_t n) {
  const auto rec = std::upper_bound(positions.begin(), positions.end(), n,
                                    [](uint32_t v, const assembler_1_c::piecePosition& p) { return v < p.node; });
  return std::prev(rec)->node;
}

void skipSpace(const char* text, uint32_t len, uint32_t& pos) {
  while (pos < len && isSpace(text[pos])) pos++;
}

}  // namespace

uint32_t assembler_1_c::readUintList(const char* text, uint32_t len, uint32_t pos, std::vector<uint32_t>& list) {
  return readList(text, len, pos, list, false);
}

uint32_t assembler_1_c::readU64List(const char* text, uint32_t len, uint32_t pos, std::vector<uint64_t>& list) {
  return readList(text, len, pos, list, true);
}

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
    if (state == 0) {
      // The root of a task, or a position saved before the first step.
      if (!last || (taskForm && node != 0)) return false;
      continue;
    }
    if (taskForm && last) return false;
    switch (state) {
      case 1:
        if (node != 0 || c >= t.columnStack.size() || !isColumn(t.columnStack[c])) return false;
        if (apply) cover_column_only(t.columnStack[c]);
        c++;
        break;
      case 2:
        if (c == 0 || !isRow(node) || colCount[node] != t.columnStack[c - 1]) return false;
        if (apply) cover_column_rows(t.columnStack[c - 1]);
        break;
      case 5:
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

assembler_c::errState assembler_1_c::setPosition(const char* text, const char* version) {
  if (text == nullptr) text = "";
  const uint32_t len = std::strlen(text);
  savedTasks.clear();
  savedPrefixes.clear();
  reportedHashes.clear();
  checkReportedHashes = false;
  bitsetSearchDone = false;
  totalTasks = 0;
  finishedTasks = 0;

  if (version == nullptr || (std::strcmp(version, "2.1") != 0 && std::strcmp(version, "2.0") != 0))
    return ERR_RESTORE_FORMAT;

  uint32_t pos = 0;
  uint64_t flag = 0;
  if (std::strcmp(version, "2.1") == 0 && (!readNumber(text, pos, flag, false) || pos >= len))
    return ERR_RESTORE_CORRUPT;

  std::vector<uint32_t>* serial[7] = {&rowStack,       &stateStack,  &nodeStack,    &columnStack,
                                      &hiddenRowStack, &progressPos, &progressCount};
  for (int i = 0; i < 7; i++) {
    const uint32_t used = readUintList(text, len, pos, *serial[i]);
    if (used == 0) return ERR_RESTORE_CORRUPT;
    pos += used;
    if (i < 6 && pos >= len) return ERR_RESTORE_CORRUPT;
  }

  uint32_t mode = 0;
  std::vector<SubtreeTask_1> tasks;
  std::vector<std::vector<uint32_t>> prefixes;
  std::vector<uint64_t> hashes;
  skipSpace(text, len, pos);
  if (pos >= len) {
    if (flag != 0) return ERR_RESTORE_MULTICORE;
  } else {
    uint64_t value;
    if (!readNumber(text, pos, value, false) || pos >= len || uint32_t(value) > 2) return ERR_RESTORE_CORRUPT;
    mode = uint32_t(value);
    if (mode != 0) {
      if (!readNumber(text, pos, value, false) || pos >= len || uint32_t(value) > len - pos)
        return ERR_RESTORE_CORRUPT;
      const uint32_t count = uint32_t(value);
      for (uint32_t j = 1; j <= count; j++) {
        if (mode == 1) {
          SubtreeTask_1 t;
          for (std::vector<uint32_t>* l : {&t.stateStack, &t.nodeStack, &t.columnStack, &t.rowStack, &t.hiddenRowStack}) {
            const uint32_t used = readUintList(text, len, pos, *l);
            if (used == 0) return ERR_RESTORE_CORRUPT;
            pos += used;
            if (pos >= len) return ERR_RESTORE_CORRUPT;
          }
          tasks.push_back(std::move(t));
        } else {
          std::vector<uint32_t> p;
          const uint32_t used = readUintList(text, len, pos, p);
          if (used == 0) return ERR_RESTORE_CORRUPT;
          pos += used;
          if (pos >= len && j < count) return ERR_RESTORE_CORRUPT;
          if (!p.empty()) prefixes.push_back(std::move(p));
        }
      }
    }
    skipSpace(text, len, pos);
    if (pos < len) {
      const uint32_t used = readU64List(text, len, pos, hashes);
      if (used == 0) return ERR_RESTORE_CORRUPT;
    }
  }
  if (flag != 0 && mode == 0) return ERR_RESTORE_MULTICORE;

  // The stacks, tasks and prefixes must fit this matrix before anything is installed.
  if (mode != 0) {
    for (const std::vector<uint32_t>* l : serial)
      if (!l->empty()) return ERR_RESTORE_CORRUPT;
  }
  for (const SubtreeTask_1& t : tasks)
    if (!replayStacks(t, true, false)) return ERR_RESTORE_CORRUPT;
  for (const std::vector<uint32_t>& p : prefixes)
    if (!prefixFits(p)) return ERR_RESTORE_CORRUPT;
  SubtreeTask_1 stacks{stateStack, nodeStack, columnStack, rowStack, hiddenRowStack};
  if (mode == 0) {
    const size_t rowLevels = std::count_if(stateStack.begin(), stateStack.end(),
                                           [](uint32_t s) { return s == 2 || s == 5; });
    if (progressPos.size() != progressCount.size() || progressPos.size() != rowLevels) return ERR_RESTORE_CORRUPT;
    if (!replayStacks(stacks, false, false)) return ERR_RESTORE_CORRUPT;
  }

  savedTasks = std::move(tasks);
  savedPrefixes = std::move(prefixes);
  reportedHashes.insert(hashes.begin(), hashes.end());
  if (mode != 0) {
    totalTasks = savedTasks.size() + savedPrefixes.size();
    finishedTasks = 0;
    stacksStale = false;
  }
  replayStacks(stacks, false, true);
  if (mode != 0) {
    stateStack.assign(1, 0);
    nodeStack.assign(1, 0);
  }
  checkReportedHashes = !reportedHashes.empty();
  return ERR_NONE;
}

bool assembler_1_c::prefixFits(const std::vector<uint32_t>& prefix) const {
  // The rows must be linked, distinct and keep every column within its maximum.
  std::vector<uint32_t> sums(firstRowNode, 0);
  std::vector<char> used(left.size(), 0);
  for (uint32_t id : prefix) {
    if (id < firstRowNode || id >= left.size()) return false;
    const uint32_t piece = rowOf(piecePositions, id);
    if (up[down[piece]] != piece || down[up[piece]] != piece || std::exchange(used[piece], 1)) return false;
    bool named = false;
    uint32_t n = piece;
    do {
      named |= n == id;
      if ((sums[colCount[n]] += weight[n]) > colMax[colCount[n]]) return false;
      n = right[n];
    } while (n != piece);
    if (!named) return false;
  }
  return true;
}
