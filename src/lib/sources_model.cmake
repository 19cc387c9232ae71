# The solver interface lives here: problems hold and save their solver.
set(ZX_MODEL_SOURCES
  assembler.cpp
  assembly.cpp
  disassembly.cpp
  problem.cpp
  puzzle.cpp
  resumereader.cpp
  solution.cpp)
