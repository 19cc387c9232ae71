/*
 * Builds a full separation tree out of searches that each find one separating arrangement.
 * disassemble starts disassemble_rec on all placed pieces; the search hands its separating node to
 * checkSubproblems, which sends each side through checkSubproblem and so back into
 * disassemble_rec. Throughout, index j of a node and pieces[j] mean the same piece. The group
 * bookkeeping is shared by the whole recursion and reset at the start of disassemble, so one
 * object must not run two disassemblies at once.
 */
#include "disassembler_a.h"

#include "assembly.h"
#include "assertion.h"
#include "disassemblernode.h"
#include "grouping.h"
#include "movementanalysator.h"
#include "problem.h"

namespace {
// Removed pieces are recorded this far beyond their last position, in units
// of the direction they left along.
constexpr int removedDistance = 20000;
}  // namespace

disassembler_a_c::disassembler_a_c(const problem_c& p) : puzzle(p), groups(std::make_unique<grouping_c>()) {
  for (unsigned int part = 0; part < puzzle.parts.size(); part++) {
    for (unsigned int e = 0; e < puzzle.getNumberOfPartGroups(part); e++)
      groups->addPieces(part, puzzle.getPartGroupId(part, e), puzzle.getPartGroupCount(part, e));
    // Pieces are numbered part by part, each part taking its maximum count: maxima 2 and 3 give 0,
    // 0, 1, 1, 1.
    pieceToPart.insert(pieceToPart.end(), puzzle.getPartMaximum(part), uint16_t(part));
  }
  analyse = std::make_unique<movementAnalysator_c>(puzzle);
}

disassembler_a_c::~disassembler_a_c() = default;

std::unique_ptr<separation_c> disassembler_a_c::disassemble(const assembly_c* assembly) {
  zx_assert(puzzle.getNumberOfPieces() == assembly->placementCount());
  groups->reSet();
  analyse->selectKernels();

  const disassemblerNodeRef start(new disassemblerNode_c(assembly));
  if (start->getPiecenumber() < 2) return {};

  // The node constructor skips unplaced pieces in the same order, which keeps node indexes and
  // this list aligned.
  std::vector<unsigned int> pieces;
  for (unsigned int j = 0; j < assembly->placementCount(); j++)
    if (assembly->getTransformation(j) != UNPLACED_TRANS) pieces.push_back(j);
  return disassemble_rec(pieces, start.get());
}

std::unique_ptr<separation_c> disassembler_a_c::checkSubproblems(const disassemblerNode_c* node,
                                                                 const std::vector<unsigned int>& pieces) {
  int part1 = 0, part2 = 0;
  for (unsigned int i = 0; i < node->getPiecenumber(); i++) (node->is_piece_removed(i) ? part1 : part2)++;
  zx_assert((part1 > 0) && (part2 > 0));

  // An empty result alone is ambiguous, so ok tells a side that may stay whole from one that is
  // unacceptable.
  bool ok;
  std::unique_ptr<separation_c> left = checkSubproblem(part2, pieces, node, false, &ok);
  if (!ok) return {};
  std::unique_ptr<separation_c> removed = checkSubproblem(part1, pieces, node, true, &ok);
  if (!ok) return {};

  auto sep = std::make_unique<separation_c>(std::move(removed), std::move(left), pieces);

  // The states run from the start arrangement to the separating one.
  for (const disassemblerNode_c* st2 = node; st2; st2 = st2->getComefrom()) {
    auto st = std::make_unique<state_c>(unsigned(pieces.size()));
    for (unsigned int j = 0; j < pieces.size(); j++) {
      if (st2->is_piece_removed(j)) {
        zx_assert(st2->getComefrom());
        const disassemblerNode_c* cf = st2->getComefrom();
        // A removed piece stores a direction, not a position: from x = 5 along direction 1 it is
        // recorded at 20005.
        st->set(j, cf->getX(j) + removedDistance * st2->getX(j), cf->getY(j) + removedDistance * st2->getY(j),
                cf->getZ(j) + removedDistance * st2->getZ(j));
      } else {
        st->set(j, st2->getX(j), st2->getY(j), st2->getZ(j));
      }
    }
    sep->addstate(std::move(st));
  }
  return sep;
}

std::unique_ptr<separation_c> disassembler_a_c::checkSubproblem(int count, const std::vector<unsigned int>& pieces,
                                                                const disassemblerNode_c* node, bool removed,
                                                                bool* ok) {
  *ok = true;
  if (count == 1) return {};
  // A side whose pieces all belong to one group alone may stay together.
  if (subProbGroup(node, pieces, removed) != 0) return {};

  std::vector<unsigned int> newPieces;
  const disassemblerNodeRef start(create_new_params(node, &newPieces, pieces, count, removed));
  // The search that found node returns this outcome without resuming, so the nested search may
  // reuse the shared analysator.
  std::unique_ptr<separation_c> branch = disassemble_rec(newPieces, start.get());
  if (branch) return branch;

  // The side cannot be taken apart: it must fit into a group.
  *ok = subProbGrouping(newPieces);
  return {};
}

// Unlike subProbGrouping, this adds nothing to groups. A part with several possible groups, or
// with none, rules out the shortcut even if one of its groups would match.
uint16_t disassembler_a_c::subProbGroup(const disassemblerNode_c* node, const std::vector<unsigned int>& pieces,
                                        bool removed) {
  uint16_t group = 0;
  bool first = true;
  for (unsigned int j = 0; j < pieces.size(); j++) {
    if (node->is_piece_removed(j) != removed) continue;
    const unsigned int part = pieceToPart[pieces[j]];
    if (puzzle.getNumberOfPartGroups(part) != 1) return 0;
    const uint16_t g = puzzle.getPartGroupId(part, 0);
    if (first)
      group = g;
    else if (g != group)
      return 0;
    first = false;
  }
  return group;
}

bool disassembler_a_c::subProbGrouping(const std::vector<unsigned int>& pieces) {
  groups->newSet();
  for (unsigned int p : pieces)
    if (!groups->addPieceToSet(pieceToPart[p])) return false;
  return true;
}

// Positions come from the predecessor because node itself holds directions for removed pieces. The
// new node has no predecessor, so its move count starts again at 0, and its one reference passes
// to the caller. newPieces is appended to and must arrive empty.
disassemblerNode_c* disassembler_a_c::create_new_params(const disassemblerNode_c* node,
                                                        std::vector<unsigned int>* newPieces,
                                                        const std::vector<unsigned int>& pieces, int part,
                                                        bool removed) {
  const disassemblerNode_c* cf = node->getComefrom();
  disassemblerNodeRef n(new disassemblerNode_c(unsigned(part)));
  int num = 0;
  for (unsigned int j = 0; j < pieces.size(); j++) {
    if (node->is_piece_removed(j) != removed) continue;
    // The mask keeps the value within 0 to 255, so it cannot equal the −1 that marks a removed
    // piece.
    n->set(unsigned(num), cf->getX(j), cf->getY(j), cf->getZ(j), unsigned(cf->getTransformation(j)) & 0xff);
    num++;
    newPieces->push_back(pieces[j]);
  }
  zx_assert(num == part);
  return n.release();
}
