/*
 * Exposes the solver's results to Python: records of placements and solutions whose attributes
 * cannot be assigned, and the iterator that delivers the solutions. Python code drives the
 * iterator with a for loop or next, and may stop it or query its progress in between.
 */
#include <pybind11/stl.h>

#include "bindings.h"
#include "pysolution.h"
#include "solutioniterator.h"

namespace py = pybind11;

void register_solution_types(py::module_& m) {
  py::class_<PyPlacement>(m, "Placement", "A piece placement within an assembly")
      .def_readonly("piece_id", &PyPlacement::piece_id, "Index of the piece")
      .def_readonly("x", &PyPlacement::x, "X coordinate")
      .def_readonly("y", &PyPlacement::y, "Y coordinate")
      .def_readonly("z", &PyPlacement::z, "Z coordinate")
      .def_readonly("transformation", &PyPlacement::transformation, "Orientation/transformation index")
      .def_readonly("is_placed", &PyPlacement::is_placed, "Whether this piece is placed in the assembly")
      .def("__repr__", &placement_repr);

  // The fields are read directly from the C++ object, but placements goes through a lambda that
  // returns by value, so each access from Python works on a new copy. Code that reads it in a loop
  // does better to keep the result in a variable.
  py::class_<PySolution>(m, "Solution", "A puzzle solution found by the solver")
      .def_readonly("assembly_number", &PySolution::assembly_number, "Sequence number of the assembly")
      .def_readonly("solution_number", &PySolution::solution_number, "Sequence number among valid solutions")
      .def_readonly("has_disassembly", &PySolution::has_disassembly, "Whether disassembly analysis was performed")
      .def_readonly("moves_text", &PySolution::moves_text, "Disassembly sequence string (e.g. '14.2.1')")
      .def_readonly("total_moves", &PySolution::total_moves, "Total number of moves to fully disassemble")
      .def_readonly("level", &PySolution::level, "Number of moves to remove the first piece")
      .def_property_readonly(
          "placements", [](const PySolution& s) { return s.placements; },
          "List of piece placements in the assembly")
      .def("__repr__", &solution_repr);

  // Being its own iterator, the object has one position: a second for loop continues after the
  // last solution taken and does not start again.
  py::class_<SolutionIterator>(m, "SolutionIterator", "Streaming iterator yielding solutions as they are found")
      .def(
          "__iter__", [](SolutionIterator& it) -> SolutionIterator& { return it; },
          py::return_value_policy::reference_internal)
      .def("__next__", &SolutionIterator::next)
      .def("stop", &SolutionIterator::stop, "Stop the background solving process immediately")
      .def_property_readonly("is_finished", &SolutionIterator::is_finished,
                             "Whether the solver has finished searching")
      .def_property_readonly("iterations", &SolutionIterator::iterations, "Number of internal solver iterations")
      .def("__repr__", &solution_iterator_repr);
}
