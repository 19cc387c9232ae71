/*
 * Builds, reads, writes and edits one solution: an owned assembly plus an optional disassembly,
 * held as a full separation tree or as a compact record. The parser constructor reads the child
 * elements first and then checks the tree against the assembly. Edits that change piece numbers go
 * to the assembly and to the full tree, so that both keep naming the same pieces. Where both forms
 * of disassembly are present, the full tree wins.
 */
#include "solution.h"

#include <utility>

#include "problem.h"
#include "xmlparser.h"
#include "xmlwriter.h"

namespace {

// Whether every separation of the tree names only placed pieces of the
// assembly; the count edits of a problem rely on it when they drop the
// unplaced pieces of a part.
bool namesPlacedPieces(const separation_c* sep, const assembly_c& assm) {
  // The loop follows the removed branch and recursion is spent on the left branch alone; a null
  // separation counts as valid.
  for (; sep; sep = sep->removed.get()) {
    // The range test comes first, so that isPlaced is asked only about existing placements.
    for (unsigned int p : sep->pieces)
      if (p >= assm.placementCount() || !assm.isPlaced(p)) return false;
    if (sep->left && !namesPlacedPieces(sep->left.get(), assm)) return false;
  }
  return true;
}

}  // namespace

solution_c::solution_c(std::unique_ptr<assembly_c> assm, unsigned int asmNum, std::unique_ptr<separation_c> disasm,
                       unsigned int solNum)
    : assembly(std::move(assm)), separation(std::move(disasm)), assemblyNum(asmNum), solutionNum(solNum) {}

// Takes ownership of both raw pointers, so the caller must not delete them. A bare nullptr for the
// disassembly does not compile, since it matches the separation_c and separationInfo_c overloads
// equally well.
solution_c::solution_c(assembly_c* assm, unsigned int asmNum, separation_c* disasm, unsigned int solNum)
    : solution_c(std::unique_ptr<assembly_c>(assm), asmNum, std::unique_ptr<separation_c>(disasm), solNum) {}

solution_c::solution_c(std::unique_ptr<assembly_c> assm, unsigned int asmNum,
                       std::unique_ptr<separationInfo_c> disasm, unsigned int solNum)
    : assembly(std::move(assm)), separationInfo(std::move(disasm)), assemblyNum(asmNum), solutionNum(solNum) {}

solution_c::solution_c(assembly_c* assm, unsigned int asmNum, separationInfo_c* disasm, unsigned int solNum)
    : solution_c(std::unique_ptr<assembly_c>(assm), asmNum, std::unique_ptr<separationInfo_c>(disasm), solNum) {}

solution_c::solution_c(std::unique_ptr<assembly_c> assm, unsigned int asmNum)
    : assembly(std::move(assm)), assemblyNum(asmNum), solutionNum(0) {}

solution_c::solution_c(assembly_c* assm, unsigned int asmNum)
    : solution_c(std::unique_ptr<assembly_c>(assm), asmNum) {}

// Both numbers start at 0 because the attributes are optional: save leaves out a 0, and a missing
// attribute reads back as 0.
solution_c::solution_c(xmlParser_c& pars, unsigned int pieces, const gridType_c* gt)
    : assemblyNum(0), solutionNum(0) {
  pars.require(xmlParser_c::START_TAG, "solution");
  const std::string asmNum = pars.getAttributeValue("asmNum");
  if (!asmNum.empty()) assemblyNum = static_cast<uint32_t>(readDecimal(asmNum));
  const std::string solNum = pars.getAttributeValue("solNum");
  if (!solNum.empty()) solutionNum = static_cast<uint32_t>(readDecimal(solNum));

  readChildren(pars, pieces, gt);

  pars.require(xmlParser_c::END_TAG, "solution");
  // The piece edits and save dereference the assembly without a test, so a solution must not come
  // into being without one.
  if (!assembly) pars.exception("no assembly in solution");
  // Checked once all children are read, so that the tree is compared with the assembly the object
  // ends up holding.
  if (separation && !namesPlacedPieces(separation.get(), *assembly))
    pars.exception("the pieces of a separation must be placed pieces of the assembly");
  if (separation) separationInfo.reset();
}

// Every branch must leave the parser on the end tag of its child, which the last line of the loop
// requires before nextTag moves on.
void solution_c::readChildren(xmlParser_c& pars, unsigned int pieces, const gridType_c* gt) {
  while (pars.nextTag() == xmlParser_c::START_TAG) {
    const std::string child = pars.getName();
    if (child == "assembly") {
      assembly = std::make_unique<assembly_c>(pars, pieces, gt);
      pars.require(xmlParser_c::END_TAG, "assembly");
    } else if (child == "separation") {
      // The tree's constructor needs the number of placed pieces, which comes from the assembly.
      if (!assembly) pars.exception("an assembly must always be before a separation in a solution");
      separation = std::make_unique<separation_c>(pars, assembly->placedCount());
      pars.require(xmlParser_c::END_TAG, "separation");
    } else if (child == "separationInfo") {
      separationInfo = std::make_unique<separationInfo_c>(pars);
      pars.require(xmlParser_c::END_TAG, "separationInfo");
    } else {
      pars.skipSubTree();
    }
    pars.require(xmlParser_c::END_TAG, "");
  }
}

solution_c::~solution_c() = default;

void solution_c::save(xmlWriter_c& xml) const {
  xml.newTag("solution");
  if (assemblyNum) xml.newAttrib("asmNum", static_cast<unsigned long>(assemblyNum));
  // The solution number is written only along with a disassembly: with assemblyNum 3, solutionNum
  // 2 and no disassembly, only asmNum is saved.
  if ((separation || separationInfo) && solutionNum) xml.newAttrib("solNum", static_cast<unsigned long>(solutionNum));
  assembly->save(xml);
  if (separation)
    separation->save(xml, 0);
  else if (separationInfo)
    separationInfo->save(xml);
  xml.endTag("solution");
}

disassembly_c* solution_c::getDisassemblyInfo() {
  // as_const selects the const overload; without it this method would call itself forever.
  return const_cast<disassembly_c*>(std::as_const(*this).getDisassemblyInfo());
}

const disassembly_c* solution_c::getDisassemblyInfo() const {
  if (separation) return separation.get();
  return separationInfo.get();
}

void solution_c::removeDisassembly() {
  if (!separation) return;
  // The compact record is computed from the tree, so this must come before the reset. A record
  // that is already there is kept.
  if (!separationInfo) separationInfo = std::make_unique<separationInfo_c>(separation.get());
  separation.reset();
}

void solution_c::setDisassembly(separation_c* sep) { setDisassembly(std::unique_ptr<separation_c>(sep)); }

void solution_c::setDisassembly(std::unique_ptr<separation_c> sep) {
  separation = std::move(sep);
  // The compact record described the earlier disassembly and would otherwise reappear once the
  // tree is gone. A null argument thus leaves no disassembly at all.
  separationInfo.reset();
}

void solution_c::exchangeShape(unsigned int p1, unsigned int p2) {
  assembly->exchangeShape(p1, p2);
  if (separation) separation->exchangeShape(p1, p2);
}

void solution_c::removePieces(unsigned int from, unsigned int count) {
  assembly->removePieces(from, count);
  if (separation) separation->removePieces(from, count);
}

void solution_c::addNonPlacedPieces(unsigned int from, unsigned int count) {
  assembly->addNonPlacedPieces(from, count);
  if (separation) separation->addNonPlacedPieces(from, count);
}
