#ifndef ZARVIX_DISASSEMBLER_A_H
#define ZARVIX_DISASSEMBLER_A_H

#include <cstdint>
#include <memory>
#include <vector>

#include "disassembly.h"

class assembly_c;
class problem_c;
class disassemblerNode_c;
class grouping_c;
class movementAnalysator_c;

// Decides whether an assembly can be taken apart by sliding moves.
class disassembler_c {
public:
  virtual ~disassembler_c() = default;

  // The separation tree of the assembly, or empty when it cannot be taken
  // apart.
  virtual std::unique_ptr<separation_c> disassemble(const assembly_c* assembly) = 0;
};

// The disassembler around one search: splits the pieces at the first
// separating arrangement and takes each side apart again, within the
// problem's group rules. The problem and its shapes must stay unchanged while
// the disassembler exists.
class disassembler_a_c : public disassembler_c {
public:
  explicit disassembler_a_c(const problem_c& puzzle);
  disassembler_a_c(const disassembler_a_c&) = delete;
  disassembler_a_c& operator=(const disassembler_a_c&) = delete;
  ~disassembler_a_c() override;

  std::unique_ptr<separation_c> disassemble(const assembly_c* assembly) override;

  // Opens a new set of pieces that must stay together; false when the group
  // rules cannot place it.
  bool subProbGrouping(const std::vector<unsigned int>& pieces);

protected:
  // The search for one piece list from one start node; `pieces` maps the
  // node's piece indexes to piece numbers.
  virtual std::unique_ptr<separation_c> disassemble_rec(const std::vector<unsigned int>& pieces,
                                                        disassemblerNode_c* start) = 0;

  // The tree node for a separating arrangement, or empty when one of its
  // sides is unacceptable.
  std::unique_ptr<separation_c> checkSubproblems(const disassemblerNode_c* node,
                                                 const std::vector<unsigned int>& pieces);
  // One side of a separation: the pieces whose removed state is `removed`.
  std::unique_ptr<separation_c> checkSubproblem(int count, const std::vector<unsigned int>& pieces,
                                                const disassemblerNode_c* node, bool removed, bool* ok);
  // The group that all pieces of one side share alone, 0 for none.
  uint16_t subProbGroup(const disassemblerNode_c* node, const std::vector<unsigned int>& pieces, bool removed);
  // The start node of one side, placed as before the separating move, and
  // its piece list.
  disassemblerNode_c* create_new_params(const disassemblerNode_c* node, std::vector<unsigned int>* newPieces,
                                        const std::vector<unsigned int>& pieces, int part, bool removed);

  movementAnalysator_c& analysator() { return *analyse; }

private:
  const problem_c& puzzle;
  std::unique_ptr<grouping_c> groups;
  std::vector<uint16_t> pieceToPart;
  std::unique_ptr<movementAnalysator_c> analyse;
};

#endif
