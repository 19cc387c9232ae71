#ifndef ZARVIX_PROBLEM_H
#define ZARVIX_PROBLEM_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assembler.h"
#include "assertion.h"
#include "assembly.h"
#include "disassembly.h"
#include "solution.h"

class puzzle_c;
class voxel_c;
class xmlParser_c;
class xmlWriter_c;

/* One part of a problem: a shape used as piece between min and max times,
 * with the disassembly groups of its pieces.
 */
class part_c {
public:
  struct groupEntry {
    uint16_t group;
    uint16_t count;
  };

  part_c(uint16_t shapeId, uint16_t min, uint16_t max) : shapeId(shapeId), min(min), max(max) {}

  void addGroup(uint16_t group, uint16_t count) { groups.push_back({group, count}); }

  uint16_t shapeId;
  uint16_t min;
  uint16_t max;
  std::vector<groupEntry> groups;
};

/* One task on a puzzle: the result shape to build, the parts to build it
 * from, the colour rules, and the stored solutions and solve state.
 *
 * Pieces are numbered part by part: part i contributes `max` pieces,
 * numbered from the sum of the maxima of the parts before it.
 */
class problem_c {
public:
  enum : int32_t { SS_UNSOLVED = 0, SS_SOLVING = 1, SS_FINISHED = 2, SS_STALE = 3 };

  explicit problem_c(puzzle_c& puz);
  /* Copies the definition (result, colour rules, parts, maxHoles), nothing
   * of the solving side.
   */
  problem_c(const problem_c* orig, puzzle_c& puz);
  problem_c(puzzle_c& puz, xmlParser_c& pars);
  ~problem_c();

  problem_c(const problem_c&) = delete;
  problem_c& operator=(const problem_c&) = delete;

  void save(xmlWriter_c& xml) const;

  // shapes and parts
  void setShapeMinimum(unsigned int shape, unsigned int count);
  void setShapeMaximum(unsigned int shape, unsigned int count);
  unsigned int getShapeMinimum(unsigned int shape) const;
  unsigned int getShapeMaximum(unsigned int shape) const;
  void removeShape(unsigned short shape);
  void exchangeShapes(unsigned int s1, unsigned int s2);
  void exchangeParts(unsigned int partId1, unsigned int partId2);
  unsigned int getNumberOfPieces() const;
  unsigned int getShapeIdOfPart(unsigned int shapeID) const;
  unsigned int getPartIdForShape(unsigned int shapeId) const;
  bool usesShape(unsigned int shape) const;
  const voxel_c* getPartShape(unsigned int partID) const;
  voxel_c* getPartShape(unsigned int partID);
  // inline: the duplicate test and the disassembler walk the parts per assembly
  unsigned int getPartMinimum(unsigned int partID) const {
    zx_assert(partID < parts.size());
    return parts[partID]->min;
  }
  unsigned int getPartMaximum(unsigned int partID) const {
    zx_assert(partID < parts.size());
    return parts[partID]->max;
  }
  unsigned int getPartIdToPieceId(unsigned int piece) const;
  unsigned int getPartIndexToPieceId(unsigned int piece) const;

  // result
  void setResultId(unsigned int shape);
  unsigned int getResultId() const;
  bool resultValid() const;
  void clearResult();

  // colour rules: colours from 1, 0 is the neutral colour
  void allowPlacement(unsigned int pc, unsigned int res);
  void disallowPlacement(unsigned int pc, unsigned int res);
  bool placementAllowed(unsigned int pc, unsigned int res) const;

  // disassembly groups
  void setPartGroup(unsigned int partId, unsigned short group, unsigned short count);
  unsigned short getNumberOfPartGroups(unsigned int partId) const;
  unsigned short getPartGroupId(unsigned int partId, unsigned int groupId) const;
  unsigned short getPartGroupCount(unsigned int partId, unsigned int groupId) const;

  // the edit reset
  void editProblem();
  void makeUnknown();

  // stored solutions, stash and solver
  void addSolution(assembly_c* assm);
  void addSolution(assembly_c* assm, separation_c* disassembly, unsigned int pos);
  void addSolution(assembly_c* assm, separationInfo_c* disassembly, unsigned int pos);
  void removeSolution(unsigned int sol);
  void removeAllSolutions();
  /* 0 assembly number, 1 disassembly, 2 moves, 3 placed pieces. */
  void sortSolutions(int by);
  void stashAssemblies(std::vector<std::unique_ptr<assembly_c>> assemblies);
  std::vector<std::unique_ptr<assembly_c>> takeStashedAssemblies();
  /* Attaches a solver, resuming the saved position when there is one. */
  assembler_c::errState setAssembler(std::unique_ptr<assembler_c> assembler);

  puzzle_c& puzzle;
  std::vector<std::unique_ptr<part_c>> parts;
  uint32_t result;
  std::vector<std::unique_ptr<solution_c>> solutions;
  mutable std::recursive_mutex solutionsMutex;
  std::vector<std::unique_ptr<assembly_c>> stashedAssemblies;
  std::set<uint32_t> colorConstraints;
  std::unique_ptr<assembler_c> assembler;
  std::string name;
  std::atomic<int32_t> solveState;
  std::atomic<uint64_t> numAssemblies;
  std::atomic<uint64_t> numSolutions;
  std::string assemblerPosition;
  std::string assemblerVersion;
  std::atomic<uint64_t> usedTime;
  int32_t maxHoles;

private:
  bool solvingOrFinished() const;
  void resetIfSolving();
  void editReset();
  unsigned int findPart(unsigned int shape) const;
  unsigned int firstPiece(unsigned int part) const;
  /* The part that holds a piece and the piece's index within it. */
  std::pair<unsigned int, unsigned int> pieceLocation(unsigned int piece) const;
  void addPiecesToSolutions(unsigned int from, unsigned int count);
  /* Drops the solutions that place one of the pieces from .. from + count - 1
   * and removes those pieces from the others.
   */
  void keepSolutionsWithout(unsigned int from, unsigned int count);
  // Both kinds of disassembly record are kept the same way.
  template <class Disassembly>
  void insertSolution(assembly_c* assm, Disassembly* disassembly, unsigned int pos);
  void readAttributes(xmlParser_c& pars);
  void readShapes(xmlParser_c& pars, unsigned int& pieces);
  void readShape(xmlParser_c& pars, unsigned int& pieces);
  void readResult(xmlParser_c& pars);
  void readBitmap(xmlParser_c& pars);
  void readAssembler(xmlParser_c& pars);
  void requireOnePlacementPerPiece(xmlParser_c& pars) const;
  void saveShapes(xmlWriter_c& xml) const;
};

/* A number of a puzzle file attribute: optional white space and sign, then
 * decimal digits up to the first other character; 0 without digits. Taken
 * modulo 2^32, so unsigned 32-bit values read back unchanged.
 */
int32_t readDecimal(const std::string& text);
/* The same for unsigned 64-bit counters. */
uint64_t readDecimal64(const std::string& text);

/* The result shape of a problem that has one. */
const voxel_c* getResultShape(const problem_c& problem);
voxel_c* getResultShape(problem_c& problem);

#endif
