/*
 * Describes the voxel states, shapes, problems and puzzles to Python by tying Python names to
 * methods of the wrapper classes. Small lambdas step in where a Python call does not match one
 * method directly: to read a field, to convert coordinates, or to accept a Shape in place of its
 * index. The two functions at the end are the entry points; module setup calls the one for the
 * voxel states first, then the one for the classes.
 */
#include <pybind11/stl.h>

#include <string>
#include <tuple>
#include <vector>

#include "bindings.h"
#include "pyproblem.h"
#include "pypuzzle.h"
#include "pyshape.h"
#include "solutioniterator.h"
#include "voxel.h"

namespace py = pybind11;

namespace {

using Triple = std::tuple<uint32_t, uint32_t, uint32_t>;

// Converts every element before the shape is touched, so a bad element
// leaves the shape as it was.
std::vector<PyShape::Coordinate> convert_coords(const py::iterable& coords) {
  // Collects the coordinates in the order of iteration. The argument is walked once, so a
  // generator serves as well as a list, and an empty iterable gives an empty list.
  std::vector<PyShape::Coordinate> list;
  for (py::handle element : coords) {
    py::detail::make_caster<Triple> caster;
    // The flag true permits implicit conversions, but each element must still be a sequence of
    // exactly three integers from 0 to 4294967295. So [1, 2, 3] is accepted, while (1, 2) and (0,
    // -1, 0) end in a TypeError. The list size at that moment is the zero-based position of the
    // bad element: if the third one fails, two are stored and the message says element 2.
    if (!caster.load(element, true))
      throw py::type_error("fill(): element " + std::to_string(list.size()) +
                           " is not a sequence of three unsigned 32-bit integers");
    // The tuple is built only after load has succeeded, since the caster holds no usable value
    // before that.
    const auto [x, y, z] = py::detail::cast_op<Triple>(std::move(caster));
    list.push_back({x, y, z});
  }
  return list;
}

// Properties with a setter can be assigned from Python, whereas assigning to a read-only one
// raises AttributeError. The method fill is bound through a lambda because its argument has to
// pass convert_coords in full before PyShape::fill is called; the other methods take plain
// arguments that pybind11 converts itself.
void register_shape(py::module_& m) {
  py::class_<PyShape>(m, "Shape", "A 3D voxel grid representing a puzzle shape or piece")
      .def_property("name", &PyShape::name, &PyShape::set_name, "Name or label of the shape")
      .def_property_readonly(
          "index", [](const PyShape& s) { return s.index; }, "Index of the shape in the puzzle")
      .def_property_readonly("size_x", &PyShape::size_x, "Width along X axis")
      .def_property_readonly("size_y", &PyShape::size_y, "Height along Y axis")
      .def_property_readonly("size_z", &PyShape::size_z, "Depth along Z axis")
      .def_property_readonly("dimensions", &PyShape::dimensions, "Dimensions as (x, y, z) tuple")
      .def("get", &PyShape::get, py::arg("x"), py::arg("y"), py::arg("z"), "Get raw voxel value at (x, y, z)")
      .def("set", &PyShape::set, py::arg("x"), py::arg("y"), py::arg("z"), py::arg("val"),
           "Set raw voxel value at (x, y, z)")
      .def("get_state", &PyShape::get_state, py::arg("x"), py::arg("y"), py::arg("z"),
           "Get voxel state (EMPTY, FILLED, VARIABLE)")
      .def("set_state", &PyShape::set_state, py::arg("x"), py::arg("y"), py::arg("z"), py::arg("state"),
           "Set voxel state (EMPTY, FILLED, VARIABLE)")
      .def("get_color", &PyShape::get_color, py::arg("x"), py::arg("y"), py::arg("z"),
           "Get voxel constraint color index")
      .def("set_color", &PyShape::set_color, py::arg("x"), py::arg("y"), py::arg("z"), py::arg("color"),
           "Set voxel constraint color index")
      .def("is_filled", &PyShape::is_filled, py::arg("x"), py::arg("y"), py::arg("z"), "Check if voxel is filled")
      .def("is_empty", &PyShape::is_empty, py::arg("x"), py::arg("y"), py::arg("z"), "Check if voxel is empty")
      .def("is_variable", &PyShape::is_variable, py::arg("x"), py::arg("y"), py::arg("z"),
           "Check if voxel is variable")
      .def(
          "fill", [](const PyShape& s, const py::iterable& coords) { s.fill(convert_coords(coords)); },
          py::arg("coords"), "Fill voxels at all given (x, y, z) coordinate tuples")
      .def("count_filled", &PyShape::count_filled, "Number of filled voxels in this shape")
      .def("count_empty", &PyShape::count_empty, "Number of empty voxels in this shape")
      .def("__repr__", &shape_repr);
}

// The methods set_result, set_piece_count and set_piece_range are each bound twice, once for a
// shape index and once for a Shape. pybind11 tries the overloads in the order of their definition
// and takes the first whose arguments convert, so the type of the first argument selects the
// variant. The getters for the piece counts exist for an index only. The argument names given with
// py::arg are part of the Python interface, because callers may pass them as keywords.
void register_problem(py::module_& m) {
  py::class_<PyProblem>(m, "Problem", "A puzzle problem defining target shape and piece constraints")
      .def_property("name", &PyProblem::name, &PyProblem::set_name, "Name of the problem")
      .def_property_readonly("num_pieces", &PyProblem::num_pieces, "Number of pieces in this problem")
      .def_property_readonly(
          "index", [](const PyProblem& p) { return p.index; }, "Zero-based problem index in the puzzle")
      .def_property_readonly("result_shape_index", &PyProblem::result_shape_index,
                             "Shape index of the target result shape, or -1 if unset")
      .def("set_result", &PyProblem::set_result, py::arg("shape_index"), "Set the target result shape by index")
      .def(
          "set_result", [](const PyProblem& p, const PyShape& shape) { p.set_result(shape.index); },
          py::arg("shape"), "Set the target result shape")
      .def("set_piece_count", &PyProblem::set_piece_count, py::arg("shape_index"), py::arg("count"),
           "Set fixed piece count for a shape index")
      .def(
          "set_piece_count",
          [](const PyProblem& p, const PyShape& shape, uint32_t count) { p.set_piece_count(shape.index, count); },
          py::arg("shape"), py::arg("count"), "Set fixed piece count for a shape")
      .def("set_piece_range", &PyProblem::set_piece_range, py::arg("shape_index"), py::arg("min_count"),
           py::arg("max_count"), "Set min and max piece count for a shape index")
      .def(
          "set_piece_range",
          [](const PyProblem& p, const PyShape& shape, uint32_t min_count, uint32_t max_count) {
            // The Shape variant reduces to the index variant: a shape with index 2 and the counts
            // 1 and 3 becomes set_piece_range(2, 1, 3). Both variants therefore run through the
            // same method of PyProblem.
            p.set_piece_range(shape.index, min_count, max_count);
          },
          py::arg("shape"), py::arg("min_count"), py::arg("max_count"), "Set min and max piece count for a shape")
      .def("get_piece_min", &PyProblem::get_piece_min, py::arg("shape_index"),
           "Get minimum piece count for a shape index")
      .def("get_piece_max", &PyProblem::get_piece_max, py::arg("shape_index"),
           "Get maximum piece count for a shape index")
      .def("solve", &PyProblem::solve, py::arg("disassemble") = true, py::arg("reduce") = false,
           py::arg("keep_rotations") = false, py::arg("keep_mirror") = false, py::arg("threads") = 0u,
           "Start solving the problem and return an iterator yielding Solution objects (threads: 0 = all cores)")
      .def("__repr__", &problem_repr);
}

void register_puzzle(py::module_& m) {
  // With shared_ptr as the holder, the Python object is one owner among possibly several: C++ code
  // that keeps such a pointer keeps the puzzle alive after Python has dropped its last reference.
  // A class bound with this holder must not be owned by a unique_ptr or a plain delete elsewhere.
  auto puzzle = py::class_<PyPuzzle, std::shared_ptr<PyPuzzle>>(
      m, "Puzzle", "A Zarvix puzzle definition containing shapes and problems");
  // Python gets a puzzle either from the constructor, which takes no arguments, or from the static
  // load. Leaving out the name in add_shape or add_problem passes an empty string on to the
  // wrapper, not None.
  puzzle.def(py::init<>(), "Create a new empty puzzle with standard 3D cubic/bricks grid")
      .def_static("load", &PyPuzzle::load, py::arg("filename"), "Load a puzzle from an .zxpuzzle file")
      .def("save", &PyPuzzle::save, py::arg("filename"), "Save the puzzle to an .zxpuzzle file")
      .def_property("comment", &PyPuzzle::comment, &PyPuzzle::set_comment, "Puzzle description or comments")
      .def_property_readonly("num_shapes", &PyPuzzle::num_shapes, "Number of shapes in the puzzle")
      .def_property_readonly("num_problems", &PyPuzzle::num_problems, "Number of problems in the puzzle")
      .def("add_shape", &PyPuzzle::add_shape, py::arg("sx"), py::arg("sy"), py::arg("sz"),
           py::arg("name") = std::string(),
           "Add a new empty shape of size (sx, sy, sz) to the puzzle and return it")
      .def_property_readonly("shapes", &PyPuzzle::shapes, "List of all shapes in the puzzle")
      .def("shape", &PyPuzzle::shape, py::arg("index"), "Get a specific shape by index")
      .def("add_problem", &PyPuzzle::add_problem, py::arg("name") = std::string(),
           "Add a new problem to the puzzle and return it")
      .def_property_readonly("problems", &PyPuzzle::problems, "List of all problems in the puzzle")
      .def("problem", &PyPuzzle::problem, py::arg("index"), "Get a specific problem by index")
      .def("__repr__", &puzzle_repr);
}

}  // namespace

// The call to export_values also places the three states in the module itself, so EMPTY can be
// reached there as well as through Voxel.EMPTY. Any further value added to this list would thus
// take up a name in the module too.
void register_voxel_enum(py::module_& m) {
  py::enum_<voxel_c::VoxelState>(m, "Voxel", "Voxel state values")
      .value("EMPTY", voxel_c::EMPTY)
      .value("FILLED", voxel_c::FILLED)
      .value("VARIABLE", voxel_c::VARIABLE)
      .export_values();
}

// Shape comes before Problem because pybind11 writes the signatures into the docstrings while it
// defines the methods; a class not yet registered would appear there under its C++ name.
void register_model_types(py::module_& m) {
  register_shape(m);
  register_problem(m);
  register_puzzle(m);
  // Binds the same function as Puzzle.load, so the two spellings behave alike.
  m.def("load", &PyPuzzle::load, py::arg("filename"), "Load a puzzle from an .zxpuzzle file");
}
