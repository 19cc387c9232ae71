#ifndef ZARVIX_MODEL_TEST_SUPPORT_H
#define ZARVIX_MODEL_TEST_SUPPORT_H

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "assembly.h"
#include "assertion.h"
#include "gridtype.h"
#include "problem.h"
#include "puzzle.h"
#include "voxel.h"
#include "xmlparser.h"
#include "xmlwriter.h"

namespace modeltest {

using Cell = std::array<int, 3>;

inline std::unique_ptr<puzzle_c> cubePuzzle() { return std::make_unique<puzzle_c>(new gridType_c()); }

// Adds a shape of the given box with the listed cells set to byte v.
inline unsigned addShape(puzzle_c& puzzle, unsigned sx, unsigned sy, unsigned sz, const std::vector<Cell>& cells,
                         voxel_type v = voxel_c::FILLED) {
  const unsigned id = puzzle.addShape(sx, sy, sz);
  voxel_c* s = puzzle.getShape(id);
  for (const Cell& c : cells) s->set(c[0], c[1], c[2], v);
  return id;
}

// Adds a shape whose box just holds the given filled cells.
inline unsigned addPiece(puzzle_c& puzzle, const std::vector<Cell>& cells) {
  unsigned size[3] = {1, 1, 1};
  for (const Cell& c : cells)
    for (unsigned r = 0; r < 3; r++) size[r] = std::max(size[r], unsigned(c[r] + 1));
  return addShape(puzzle, size[0], size[1], size[2], cells);
}

// Adds a completely filled box.
inline unsigned addBox(puzzle_c& puzzle, unsigned sx, unsigned sy, unsigned sz, voxel_type v = voxel_c::FILLED) {
  std::vector<Cell> cells;
  for (unsigned z = 0; z < sz; z++)
    for (unsigned y = 0; y < sy; y++)
      for (unsigned x = 0; x < sx; x++) cells.push_back({int(x), int(y), int(z)});
  return addShape(puzzle, sx, sy, sz, cells, v);
}

// The non-empty cells of a shape, moved by offset, sorted.
inline std::vector<Cell> cellsOf(const voxel_c& s, Cell offset = {0, 0, 0}) {
  std::vector<Cell> cells;
  for (unsigned z = 0; z < s.getZ(); z++)
    for (unsigned y = 0; y < s.getY(); y++)
      for (unsigned x = 0; x < s.getX(); x++)
        if (s.getState(x, y, z) != voxel_c::EMPTY)
          cells.push_back({int(x) + offset[0], int(y) + offset[1], int(z) + offset[2]});
  std::sort(cells.begin(), cells.end());
  return cells;
}

// The cells that the placed pieces cover, worked out from the shapes alone:
// each part shape turned by its placement's transformation, its hotspot put
// on the placement's position. Overlapping cells appear more than once.
inline std::vector<Cell> coveredCells(const assembly_c& a, const problem_c& prob) {
  std::vector<Cell> cells;
  for (unsigned i = 0; i < a.placementCount(); i++) {
    if (!a.isPlaced(i)) continue;
    std::unique_ptr<voxel_c> s(prob.puzzle.getGridType()->getVoxel(prob.getPartShape(prob.getPartIdToPieceId(i))));
    if (!s->transform(a.getTransformation(i))) return {};
    const Cell offset = {a.getX(i) - s->getHx(), a.getY(i) - s->getHy(), a.getZ(i) - s->getHz()};
    for (const Cell& c : cellsOf(*s, offset)) cells.push_back(c);
  }
  std::sort(cells.begin(), cells.end());
  return cells;
}

// The placement of the part's shape that covers exactly the given cells,
// found by trying every rotation; transformation 255 when there is none.
struct Placement {
  unsigned char t;
  int x, y, z;
};

inline Placement placementCovering(const problem_c& prob, unsigned part, std::vector<Cell> target) {
  std::sort(target.begin(), target.end());
  const gridType_c* gt = prob.puzzle.getGridType();
  for (unsigned t = 0; t < gt->getSymmetries()->getNumTransformations(); t++) {
    std::unique_ptr<voxel_c> s(gt->getVoxel(prob.getPartShape(part)));
    if (!s->transform(t)) continue;
    std::vector<Cell> cells = cellsOf(*s);
    if (cells.size() != target.size()) continue;
    const Cell shift = {target[0][0] - cells[0][0], target[0][1] - cells[0][1], target[0][2] - cells[0][2]};
    bool same = true;
    for (size_t i = 0; i < cells.size() && same; i++)
      for (unsigned r = 0; r < 3; r++) same = same && cells[i][r] + shift[r] == target[i][r];
    if (same) return {static_cast<unsigned char>(t), s->getHx() + shift[0], s->getHy() + shift[1], s->getHz() + shift[2]};
  }
  return {UNPLACED_TRANS, 0, 0, 0};
}

// An assembly of the problem with piece i covering pieces[i]; an empty list
// leaves the piece unplaced.
inline assembly_c assemblyOf(const problem_c& prob, const std::vector<std::vector<Cell>>& pieces) {
  assembly_c a(prob.puzzle.getGridType()->getSymmetries());
  for (unsigned i = 0; i < pieces.size(); i++) {
    if (pieces[i].empty()) {
      a.addNonPlacement();
      continue;
    }
    const Placement p = placementCovering(prob, prob.getPartIdToPieceId(i), pieces[i]);
    if (p.t == UNPLACED_TRANS) throw std::logic_error("no placement covers piece " + std::to_string(i));
    a.addPlacement(p.t, p.x, p.y, p.z);
  }
  return a;
}

// The entries of an assembly as (transformation, x, y, z) tuples.
inline std::vector<std::array<int, 4>> entries(const assembly_c& a) {
  std::vector<std::array<int, 4>> r;
  for (const placement_c& p : a.placements) r.push_back({p.transformation, p.x, p.y, p.z});
  return r;
}

// The XML that save writes for one element, without the declaration line.
template <typename F>
std::string xmlOf(F&& save) {
  std::ostringstream out;
  {
    xmlWriter_c xml(out);
    save(xml);
  }
  const std::string text = out.str();
  return text.substr(text.find('\n') + 1);
}

// A reader standing on the first start tag of the document.
class Reader {
public:
  explicit Reader(const std::string& document) : in(document), parser(in) { parser.nextTag(); }
  xmlParser_c& operator*() { return parser; }

private:
  std::istringstream in;
  xmlParser_c parser;
};

// The message of the exception that f throws: for reader errors the
// message without the prefix, state and position; "no error" when f
// returns normally.
template <typename F>
std::string errorOf(F&& f) {
  try {
    f();
  } catch (const xmlParserException_c& e) {
    std::string text = e.what();
    for (const char* prefix : {"xml Parser Exception : ", "Xml Parser Exception : "})
      if (text.rfind(prefix, 0) == 0) text = text.substr(std::string(prefix).size());
    const size_t state = text.find(" in state: ");
    return state == std::string::npos ? text : text.substr(0, state);
  } catch (const assert_exception& e) {
    return e.what();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

// A solver that only records what the problem hands it.
class FakeSolver : public assembler_c {
public:
  explicit FakeSolver(errState answer = ERR_NONE, bool* destroyed = nullptr) : answer(answer), destroyed(destroyed) {}
  ~FakeSolver() override {
    if (destroyed) *destroyed = true;
  }

  errState setPosition(const char* t, const char* v) override {
    text = t;
    version = v;
    return answer;
  }
  void save(xmlWriter_c& xml) const override {
    xml.newTag("assembler");
    xml.newAttrib("version", std::string("9.9"));
    xml.addContent(std::string("live position"));
    xml.endTag("assembler");
  }
  std::unique_ptr<assembly_c> getAssembly() override { return nullptr; }

  errState answer;
  bool* destroyed;
  std::string text;
  std::string version;
};

// A stored solution's assembly from a pattern such as "110 1": piece i is
// placed (at x = i) for a 1 and unplaced for a 0; blanks are ignored.
inline assembly_c* patternAssembly(const puzzle_c& puzzle, const std::string& pattern) {
  auto* a = new assembly_c(puzzle.getGridType()->getSymmetries());
  int i = 0;
  for (char c : pattern) {
    if (c == ' ') continue;
    if (c == '1')
      a->addPlacement(0, i, 0, 0);
    else
      a->addNonPlacement();
    i++;
  }
  return a;
}

// The placed pattern of an assembly, in the form patternAssembly takes
// (without blanks).
inline std::string patternOf(const assembly_c& a) {
  std::string r;
  for (unsigned i = 0; i < a.placementCount(); i++) r += a.isPlaced(i) ? '1' : '0';
  return r;
}

inline std::vector<std::string> storedPatterns(const problem_c& prob) {
  std::vector<std::string> r;
  for (const auto& s : prob.solutions) r.push_back(patternOf(*s->assembly));
  return r;
}

}  // namespace modeltest

#endif
