#ifndef ZARVIX_GRIDTYPE_H
#define ZARVIX_GRIDTYPE_H

#include <cstdint>
#include <memory>

#include "symmetries.h"
#include "voxel.h"

class xmlParser_c;
class xmlWriter_c;
class problem_c;
class assembler_c;
class movementCache_c;
class stlExporter_c;

// One of the five grid types of a puzzle, and the factory of everything that
// differs by grid: shapes, the symmetry service, solvers, movement caches
// and STL exporters.
class gridType_c {
public:
  enum gridType : uint32_t {
    GRID_CUBES = 0,
    GRID_PRISMS = 1,
    GRID_SPHERES = 2,
    GRID_TETRA_24 = 3,
    GRID_TETRA_5 = 4,
  };

  gridType_c();
  explicit gridType_c(gridType type);
  gridType_c(const gridType_c& orig);
  explicit gridType_c(xmlParser_c& xml);
  gridType_c& operator=(const gridType_c&) = delete;
  ~gridType_c();

  void save(xmlWriter_c& xml) const;

  gridType getType() const { return type; }

  // New shapes of the grid's class, owned by the caller; null for a type
  // above 4.
  voxel_c* getVoxel(unsigned int x, unsigned int y, unsigned int z, voxel_type fill) const;
  voxel_c* getVoxel(xmlParser_c& xml) const;
  voxel_c* getVoxel(const voxel_c& orig) const;
  voxel_c* getVoxel(const voxel_c* orig) const;

  // The grid's symmetry service, created on first use and owned here.
  symmetries_c* getSymmetries() const;

  // Capability bits; nothing reads the others.
  static constexpr unsigned int CAP_DISASSEMBLE = 2;  // assemblies can be checked for disassembly
  unsigned int getCapabilities() const;

  // The solver for a problem: exact cover when it can handle the problem,
  // else the bounded cover.
  static std::unique_ptr<assembler_c> findAssembler(const problem_c& problem);
  // The disassembler's movement cache; empty for grids without one.
  std::unique_ptr<movementCache_c> getMovementCache(const problem_c& problem) const;
  // A new exporter of the grid with its default parameters, owned by the
  // caller.
  stlExporter_c* getStlExporter() const;

private:
  gridType type;
  mutable std::unique_ptr<symmetries_c> symmetries;
};

#endif
