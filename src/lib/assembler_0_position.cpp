/*
 * Turns the state of a search into text and back, and tells how much of the tree is done. save
 * writes the flag, depth, step count, choice stack, open tasks, finished share and hashes in one
 * fixed order, and parsePosition reads them in the same order. Loading runs in three stages: the
 * text is parsed into a SavedPosition, its choices are tried on the matrix and taken back, and
 * only then is the search position installed. The matrix must be in its root state for that, since
 * both the trial and the final covering start from there.
 */
#include "assembler_0.h"

#include "assembler_0_links.h"
#include "assertion.h"
#include "resumereader.h"
#include "xmlwriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

namespace {

// Compared as a whole string on loading, so save and parsePosition must agree on the field order
// for as long as it stays the same.
constexpr const char* positionVersion = "1.6";

/* A value that names a node of a matrix of `nodes` nodes. */
bool readNode(resumeReader_c& in, size_t nodes, uint32_t& node) {
  long value;
  // Accepts 0 to nodes - 1, so a value that passes can index the link vectors.
  if (!in.readOrZero(value) || value < 0 || static_cast<unsigned long>(value) >= nodes) return false;
  node = static_cast<uint32_t>(value);
  return true;
}

/* A count that the rest of the text can hold. */
bool readCount(resumeReader_c& in, size_t& count) {
  long value;
  // Keeps an absurd count from driving a huge resize of the hash list or a long task loop.
  if (!in.readOrZero(value) || value < 0 || static_cast<unsigned long>(value) > in.remaining()) return false;
  count = static_cast<size_t>(value);
  return true;
}

/* Weights and fractions are shares of the tree: finite numbers. */
bool readShare(resumeReader_c& in, double& value) { return in.readOrZero(value) && std::isfinite(value); }

}  // namespace

/* A saved position as its text gives it, not yet checked against the matrix. */
struct assembler_0_c::SavedPosition {
  long flag = 0, depth = 0, steps = 0;
  std::vector<uint32_t> stackRows, stackColumns;
  std::vector<SubtreeTask> tasks;
  double fraction = 0;
  std::vector<uint64_t> hashes;
};

/* ------------------------------------------------------------- progress */

float assembler_0_c::getFinished() const {
  if (finished) return 1;
  if (totalTasks != 0) {
    double best = 0;
    // Read before the worker records: a worker zeroes its weight before adding it to
    // finishedFraction, so a task that ends in between can be missed but not counted twice.
    double seen = finishedFraction.load();
    for (int pass = 0; pass < 4; pass++) {
      double inFlight = 0;
      {
        std::lock_guard<std::mutex> lock(progressMutex);
        for (const auto& record : workerProgress)
          inFlight += double(record->weight.load(std::memory_order_relaxed)) *
                     double(record->fraction.load(std::memory_order_relaxed));
      }
      // Another pass runs when a task finished meanwhile; the best sum is kept, so a pass that
      // missed a task cannot lower the answer.
      best = std::max(best, seen + inFlight);
      const double now = finishedFraction.load();
      if (now == seen) break;
      seen = now;
    }
    return static_cast<float>(std::min(1.0, best));
  }
  if (rows.empty() || columns.empty() || upDown.empty()) return 0;
  // Completed runs set pos to pieces + 1, and a step back from depth 0 wraps to the largest value;
  // both mean done.
  if (pos > pieces) return 1;
  if (pos == 0) return 0;
  // With four rows at depth 0 and two at depth 1, each at its second row, the share is ((0 + 1) /
  // 2 + 1) / 4 = 0.375.
  return linkView::searchedFraction(upDown, colCount, rows.data(), columns.data(), 0, pos);
}

/* ---------------------------------------------------------------- save */

void assembler_0_c::save(xmlWriter_c& xml) const {
  xml.newTag("assembler");
  xml.newAttrib("version", positionVersion);
  std::ostream& out = xml.addContent();
  const std::streamsize precision = out.precision();

  out << (stoppedParallel ? 1 : 0) << ' ' << pos << ' ' << iterations.load() << ' ';
  // Depth pos is written too, as it may already hold a row: with 3 pieces, pos 1 gives two pairs,
  // pos 3 gives three and pos 4 none.
  if (pos <= pieces)
    for (unsigned i = 0; i <= pos && i < pieces; i++) {
      if (i > 0) out << ' ';
      out << '(' << rows[i] << ' ' << columns[i] << ')';
    }
  out << ' ';

  out << savedTasks.size() << ' ';
  for (const SubtreeTask& task : savedTasks) {
    out << task.prefix.size() << ' ';
    // Column first here, whereas the stack pairs above have the row first.
    for (uint64_t entry : task.prefix) out << prefixColumn(entry) << ' ' << prefixRow(entry) << ' ';
    // Nine digits bring a float back exactly, and the 17 below do so for a double.
    out.precision(9);
    out << task.weight << ' ';
  }
  out.precision(17);
  out << finishedFraction.load() << ' ';
  out.precision(precision);

  std::vector<uint64_t> hashes(reportedHashes.begin(), reportedHashes.end());
  std::sort(hashes.begin(), hashes.end());
  out << hashes.size() << ' ';
  for (uint64_t h : hashes) out << h << ' ';
  xml.endTag("assembler");
}

/* --------------------------------------------------------- setPosition */

/* The stack of a saved serial search must be one this matrix can take:
 * every depth below the current one holds a row, and each row lies in a
 * required column still uncovered when its depth is reached.
 */
bool assembler_0_c::stackIsLive(const std::vector<uint32_t>& stackRows, const std::vector<uint32_t>& stackColumns,
                                unsigned depth) {
  std::vector<uint64_t> prefix;
  for (unsigned i = 0; i < stackRows.size(); i++) {
    // At depth 2, rows 12, 17, 0 get through this loop, while 12, 0, 17 fail at the zero in depth
    // 1.
    if (stackRows[i] != 0)
      prefix.push_back(prefixEntry(stackColumns[i], stackRows[i]));
    else if (i != depth)
      return false;
  }
  return prefixIsLive(prefix);
}

/* A choice (column, row) is one the matrix offers at its current state. */
bool assembler_0_c::entryIsLive(uint64_t entry) const {
  const uint32_t column = prefixColumn(entry), row = prefixRow(entry);
  if (column == 0 || column >= optionalStart || row <= optionalHead) return false;
  bool listed = false;
  // A covered column keeps its own links, so only a walk from the root header tells whether it is
  // still open.
  for (unsigned c = right[0]; c != 0 && !listed; c = right[c]) listed = c == column;
  if (!listed) return false;
  for (unsigned r = down(column); r != column; r = down(r))
    if (r == row) return true;
  return false;
}

bool assembler_0_c::prefixIsLive(const std::vector<uint64_t>& prefix) {
  std::vector<uint64_t> placed;
  for (uint64_t entry : prefix) {
    if (!entryIsLive(entry)) break;
    // Placed at once, because the next entry must be judged in the matrix this one leaves.
    replayPrefix({entry});
    placed.push_back(entry);
  }
  // Takes back just the entries placed, so the links end as they began even after a refusal.
  undoPrefix(placed);
  return placed.size() == prefix.size();
}

assembler_c::errState assembler_0_c::parsePosition(const char* text, SavedPosition& saved) const {
  resumeReader_c in(text);
  const size_t nodes = left.size();
  if (!in.readOrZero(saved.flag) || in.atEnd()) return ERR_RESTORE_CORRUPT;
  if (!in.readOrZero(saved.depth) || in.atEnd()) return ERR_RESTORE_CORRUPT;
  if (!in.readOrZero(saved.steps) || in.atEnd()) return ERR_RESTORE_CORRUPT;
  const uint32_t depth = static_cast<uint32_t>(saved.depth);

  // The number of pairs is not stored; it follows from depth and pieces exactly as in save.
  if (depth <= pieces)
    for (unsigned i = 0; i <= depth && i < pieces; i++) {
      in.passNext('(');
      uint32_t row, column;
      if (in.atEnd() || !readNode(in, nodes, row) || in.atEnd()) return ERR_RESTORE_CORRUPT;
      if (!readNode(in, nodes, column) || in.atEnd()) return ERR_RESTORE_CORRUPT;
      in.passNext(')');
      const bool further = i + 1 <= depth && i + 1 < pieces;
      if (in.atEnd() && further) return ERR_RESTORE_CORRUPT;
      saved.stackRows.push_back(row);
      saved.stackColumns.push_back(column);
    }

  size_t taskCount;
  if (!readCount(in, taskCount)) return ERR_RESTORE_CORRUPT;
  for (size_t t = 0; t < taskCount; t++) {
    SubtreeTask task;
    size_t entries;
    if (!readCount(in, entries) || entries > pieces) return ERR_RESTORE_CORRUPT;
    for (size_t e = 0; e < entries; e++) {
      uint32_t column, row;
      if (!readNode(in, nodes, column) || in.atEnd() || !readNode(in, nodes, row)) return ERR_RESTORE_CORRUPT;
      task.prefix.push_back(prefixEntry(column, row));
    }
    double weight;
    if (!readShare(in, weight) || (in.atEnd() && t + 1 < taskCount)) return ERR_RESTORE_CORRUPT;
    task.weight = static_cast<float>(weight);
    saved.tasks.push_back(std::move(task));
  }

  if (!readShare(in, saved.fraction) || in.atEnd()) return ERR_RESTORE_CORRUPT;
  size_t hashCount;
  if (!readCount(in, hashCount)) return ERR_RESTORE_CORRUPT;
  saved.hashes.resize(hashCount);
  for (uint64_t& h : saved.hashes)
    if (!in.readOrZero(h)) return ERR_RESTORE_CORRUPT;
  return ERR_NONE;
}

assembler_c::errState assembler_0_c::validatePosition(const SavedPosition& saved) {
  if (!stackIsLive(saved.stackRows, saved.stackColumns, static_cast<uint32_t>(saved.depth)))
    return ERR_RESTORE_CORRUPT;
  for (const SubtreeTask& task : saved.tasks)
    if (!prefixIsLive(task.prefix)) return ERR_RESTORE_CORRUPT;
  // A position saved by a stopped parallel search lives in its tasks.
  if (saved.flag != 0 && saved.tasks.empty()) return ERR_RESTORE_MULTICORE;
  return ERR_NONE;
}

void assembler_0_c::installPosition(SavedPosition& saved) {
  pos = static_cast<uint32_t>(saved.depth);
  iterations = static_cast<uint64_t>(saved.steps);
  reportedHashes.insert(saved.hashes.begin(), saved.hashes.end());
  if (!saved.tasks.empty()) {
    totalTasks = saved.tasks.size();
    finishedTasks = 0;
    finishedFraction = saved.fraction;
    stoppedParallel = false;
  }
  savedTasks = std::move(saved.tasks);
  for (unsigned i = 0; i < saved.stackRows.size(); i++) {
    rows[i] = saved.stackRows[i];
    columns[i] = saved.stackColumns[i];
    if (rows[i] == 0) continue;
    // Going down from depth 0, column before row, repeats the order of the search, which the later
    // uncovering has to reverse exactly.
    cover(columns[i]);
    cover_row(rows[i]);
  }
}

assembler_c::errState assembler_0_c::setPosition(const char* text, const char* version) {
  zx_assert(pos == 0);
  // Cleared before the checks, so a refused position leaves no tasks or hashes behind.
  savedTasks.clear();
  doneWeight = 0;
  reportedHashes.clear();
  if (version == nullptr || std::strcmp(version, positionVersion) != 0) return ERR_RESTORE_FORMAT;
  if (text == nullptr) return ERR_RESTORE_CORRUPT;

  SavedPosition saved;
  errState result = parsePosition(text, saved);
  if (result == ERR_NONE) result = validatePosition(saved);
  if (result == ERR_NONE) installPosition(saved);
  return result;
}
