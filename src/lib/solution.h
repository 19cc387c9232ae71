#ifndef ZARVIX_SOLUTION_H
#define ZARVIX_SOLUTION_H

#include <cstdint>
#include <memory>

#include "assembly.h"
#include "disassembly.h"

class gridType_c;
class xmlParser_c;
class xmlWriter_c;

/* One stored solution of a problem: its assembly, at most one disassembly
 * record (the full tree or its compact form) and its two numbers.
 */
class solution_c {
public:
  solution_c(std::unique_ptr<assembly_c> assm, unsigned int assemblyNum, std::unique_ptr<separation_c> disasm,
             unsigned int solutionNum);
  solution_c(assembly_c* assm, unsigned int assemblyNum, separation_c* disasm, unsigned int solutionNum);
  solution_c(std::unique_ptr<assembly_c> assm, unsigned int assemblyNum, std::unique_ptr<separationInfo_c> disasm,
             unsigned int solutionNum);
  solution_c(assembly_c* assm, unsigned int assemblyNum, separationInfo_c* disasm, unsigned int solutionNum);
  solution_c(std::unique_ptr<assembly_c> assm, unsigned int assemblyNum);
  solution_c(assembly_c* assm, unsigned int assemblyNum);
  /* Reads a solution element; pieces is the problem's piece count. */
  solution_c(xmlParser_c& pars, unsigned int pieces, const gridType_c* gt);

  solution_c(solution_c&&) noexcept = default;
  solution_c& operator=(solution_c&&) noexcept = default;
  solution_c(const solution_c&) = delete;
  solution_c& operator=(const solution_c&) = delete;
  ~solution_c();

  void save(xmlWriter_c& xml) const;

  /* The full tree when present, else the compact record, else null. */
  disassembly_c* getDisassemblyInfo();
  const disassembly_c* getDisassemblyInfo() const;

  /* Replaces the full tree by its compact record. */
  void removeDisassembly();
  void setDisassembly(separation_c* sep);
  void setDisassembly(std::unique_ptr<separation_c> sep);

  void exchangeShape(unsigned int p1, unsigned int p2);
  void removePieces(unsigned int from, unsigned int count);
  void addNonPlacedPieces(unsigned int from, unsigned int count);

  std::unique_ptr<assembly_c> assembly;
  std::unique_ptr<separation_c> separation;
  std::unique_ptr<separationInfo_c> separationInfo;
  uint32_t assemblyNum;
  uint32_t solutionNum;

private:
  void readChildren(xmlParser_c& pars, unsigned int pieces, const gridType_c* gt);
};

#endif
