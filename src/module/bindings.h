#ifndef ZARVIX_BINDINGS_H
#define ZARVIX_BINDINGS_H

#include <pybind11/pybind11.h>

// Registers Placement, Solution and SolutionIterator.
void register_solution_types(pybind11::module_& m);
// Registers Voxel.
void register_voxel_enum(pybind11::module_& m);
// Registers Shape, Problem and Puzzle, then the module function load.
void register_model_types(pybind11::module_& m);

#endif
