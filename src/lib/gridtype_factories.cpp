#include "gridtype.h"

#include "assembler_0.h"
#include "assembler_1.h"

#include <cstdio>

std::unique_ptr<assembler_c> gridType_c::findAssembler(const problem_c& problem) {
  // The line goes out before the solver is built, one whole line per call.
  if (assembler_0_c::canHandle(problem)) {
    fputs("using assembler 0\n", stderr);
    return std::make_unique<assembler_0_c>(problem);
  }
  if (assembler_1_c::canHandle(problem)) {
    fputs("using assembler 1\n", stderr);
    return std::make_unique<assembler_1_c>(problem);
  }
  return nullptr;
}
