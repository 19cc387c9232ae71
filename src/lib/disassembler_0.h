#ifndef ZARVIX_DISASSEMBLER_0_H
#define ZARVIX_DISASSEMBLER_0_H

#include "disassembler_a.h"

// The breadth-first disassembler: searches the arrangements level by level,
// remembering three levels, and stops at the first separating one.
class disassembler_0_c : public disassembler_a_c {
public:
  using disassembler_a_c::disassembler_a_c;

protected:
  std::unique_ptr<separation_c> disassemble_rec(const std::vector<unsigned int>& pieces,
                                                disassemblerNode_c* start) override;
};

#endif
