"""Import, registration and the Python API surface of the module."""

import importlib
import os
import pickle
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

import zarvix

MEMBER_DOCS = {
    "Placement": {
        "piece_id": "Index of the piece",
        "x": "X coordinate",
        "y": "Y coordinate",
        "z": "Z coordinate",
        "transformation": "Orientation/transformation index",
        "is_placed": "Whether this piece is placed in the assembly",
    },
    "Solution": {
        "assembly_number": "Sequence number of the assembly",
        "solution_number": "Sequence number among valid solutions",
        "has_disassembly": "Whether disassembly analysis was performed",
        "moves_text": "Disassembly sequence string (e.g. '14.2.1')",
        "total_moves": "Total number of moves to fully disassemble",
        "level": "Number of moves to remove the first piece",
        "placements": "List of piece placements in the assembly",
    },
    "SolutionIterator": {
        "stop": "Stop the background solving process immediately",
        "is_finished": "Whether the solver has finished searching",
        "iterations": "Number of internal solver iterations",
    },
    "Shape": {
        "name": "Name or label of the shape",
        "index": "Index of the shape in the puzzle",
        "size_x": "Width along X axis",
        "size_y": "Height along Y axis",
        "size_z": "Depth along Z axis",
        "dimensions": "Dimensions as (x, y, z) tuple",
        "get": "Get raw voxel value at (x, y, z)",
        "set": "Set raw voxel value at (x, y, z)",
        "get_state": "Get voxel state (EMPTY, FILLED, VARIABLE)",
        "set_state": "Set voxel state (EMPTY, FILLED, VARIABLE)",
        "get_color": "Get voxel constraint color index",
        "set_color": "Set voxel constraint color index",
        "is_filled": "Check if voxel is filled",
        "is_empty": "Check if voxel is empty",
        "is_variable": "Check if voxel is variable",
        "fill": "Fill voxels at all given (x, y, z) coordinate tuples",
        "count_filled": "Number of filled voxels in this shape",
        "count_empty": "Number of empty voxels in this shape",
    },
    "Problem": {
        "name": "Name of the problem",
        "num_pieces": "Number of pieces in this problem",
        "index": "Zero-based problem index in the puzzle",
        "result_shape_index": "Shape index of the target result shape, or -1 if unset",
        "get_piece_min": "Get minimum piece count for a shape index",
        "get_piece_max": "Get maximum piece count for a shape index",
        "solve": "Start solving the problem and return an iterator yielding Solution objects "
                 "(threads: 0 = all cores)",
    },
    "Puzzle": {
        "__init__": "Create a new empty puzzle with standard 3D cubic/bricks grid",
        "load": "Load a puzzle from an .zxpuzzle file",
        "save": "Save the puzzle to an .zxpuzzle file",
        "comment": "Puzzle description or comments",
        "num_shapes": "Number of shapes in the puzzle",
        "num_problems": "Number of problems in the puzzle",
        "add_shape": "Add a new empty shape of size (sx, sy, sz) to the puzzle and return it",
        "shapes": "List of all shapes in the puzzle",
        "shape": "Get a specific shape by index",
        "add_problem": "Add a new problem to the puzzle and return it",
        "problems": "List of all problems in the puzzle",
        "problem": "Get a specific problem by index",
    },
}

CLASS_DOCS = {
    "Voxel": "Voxel state values",
    "Placement": "A piece placement within an assembly",
    "Solution": "A puzzle solution found by the solver",
    "SolutionIterator": "Streaming iterator yielding solutions as they are found",
    "Shape": "A 3D voxel grid representing a puzzle shape or piece",
    "Problem": "A puzzle problem defining target shape and piece constraints",
    "Puzzle": "A Zarvix puzzle definition containing shapes and problems",
}

# Argument names, types and defaults as the signature lines show them.
SIGNATURES = {
    ("Shape", "get"): "get(self: zarvix.Shape, x: int, y: int, z: int) -> int",
    ("Shape", "set"): "set(self: zarvix.Shape, x: int, y: int, z: int, val: int) -> None",
    ("Shape", "set_state"): "set_state(self: zarvix.Shape, x: int, y: int, z: int, state: int) -> None",
    ("Shape", "set_color"): "set_color(self: zarvix.Shape, x: int, y: int, z: int, color: int) -> None",
    ("Shape", "fill"): "fill(self: zarvix.Shape, coords: Iterable) -> None",
    ("Problem", "solve"): "solve(self: zarvix.Problem, disassemble: bool = True, reduce: bool = False, "
                          "keep_rotations: bool = False, keep_mirror: bool = False, threads: int = 0) "
                          "-> zarvix.SolutionIterator",
    ("Problem", "set_piece_range"): "set_piece_range(self: zarvix.Problem, shape_index: int, min_count: int, "
                                    "max_count: int) -> None",
    ("Puzzle", "add_shape"): "add_shape(self: zarvix.Puzzle, sx: int, sy: int, sz: int, name: str = '') "
                             "-> zarvix.Shape",
    ("Puzzle", "add_problem"): "add_problem(self: zarvix.Puzzle, name: str = '') -> zarvix.Problem",
    ("Puzzle", "load"): "load(filename: str) -> zarvix.Puzzle",
    ("Shape", "get_state"): "get_state(self: zarvix.Shape, x: int, y: int, z: int) -> int",
    ("Shape", "get_color"): "get_color(self: zarvix.Shape, x: int, y: int, z: int) -> int",
    ("Shape", "is_filled"): "is_filled(self: zarvix.Shape, x: int, y: int, z: int) -> bool",
    ("Shape", "is_empty"): "is_empty(self: zarvix.Shape, x: int, y: int, z: int) -> bool",
    ("Shape", "is_variable"): "is_variable(self: zarvix.Shape, x: int, y: int, z: int) -> bool",
    ("Shape", "count_filled"): "count_filled(self: zarvix.Shape) -> int",
    ("Shape", "count_empty"): "count_empty(self: zarvix.Shape) -> int",
    ("Problem", "set_result"): "set_result(self: zarvix.Problem, shape: zarvix.Shape) -> None",
    ("Problem", "set_piece_count"): "set_piece_count(self: zarvix.Problem, shape_index: int, count: int) -> None",
    ("Problem", "get_piece_min"): "get_piece_min(self: zarvix.Problem, shape_index: int) -> int",
    ("Problem", "get_piece_max"): "get_piece_max(self: zarvix.Problem, shape_index: int) -> int",
    ("Puzzle", "save"): "save(self: zarvix.Puzzle, filename: str) -> None",
    ("Puzzle", "shape"): "shape(self: zarvix.Puzzle, index: int) -> zarvix.Shape",
    ("Puzzle", "problem"): "problem(self: zarvix.Puzzle, index: int) -> zarvix.Problem",
    ("SolutionIterator", "stop"): "stop(self: zarvix.SolutionIterator) -> None",
    ("SolutionIterator", "__next__"): "__next__(self: zarvix.SolutionIterator) -> zarvix.Solution",
}

# Attributes and properties: those that Python may assign to.
READ_WRITE = {("Shape", "name"), ("Problem", "name"), ("Puzzle", "comment")}

# Overloads registered index form first, each with its own doc string.
OVERLOADS = {
    "set_result": ["Set the target result shape by index", "Set the target result shape"],
    "set_piece_count": ["Set fixed piece count for a shape index", "Set fixed piece count for a shape"],
    "set_piece_range": ["Set min and max piece count for a shape index", "Set min and max piece count for a shape"],
}


class ModuleSurfaceTest(unittest.TestCase):
    def test_module_doc_and_names(self):
        self.assertEqual(zarvix.__doc__, "Python bindings for the Zarvix 3D interlocking puzzle library")
        for name in ["Voxel", "Placement", "Solution", "SolutionIterator", "Shape", "Problem", "Puzzle", "load"]:
            self.assertTrue(hasattr(zarvix, name), name)

    def test_class_docs(self):
        for name, doc in CLASS_DOCS.items():
            # the binding library lists the enumeration's members after its doc
            self.assertEqual(getattr(zarvix, name).__doc__.split("\n")[0], doc, name)

    def test_member_docs(self):
        for cls_name, members in MEMBER_DOCS.items():
            cls = getattr(zarvix, cls_name)
            for member, doc in members.items():
                attribute = cls.__dict__[member]
                text = getattr(cls, member).__doc__
                with self.subTest(cls=cls_name, member=member):
                    if isinstance(attribute, property):
                        self.assertEqual(text, doc)
                    else:  # the signature line, then the doc string
                        self.assertTrue(text.startswith(member + "("), text)
                        self.assertEqual(text.split("\n", 1)[1], "\n" + doc + "\n")

    def test_member_kinds(self):
        for cls_name, members in MEMBER_DOCS.items():
            cls = getattr(zarvix, cls_name)
            for member in members:
                attribute = cls.__dict__[member]
                with self.subTest(cls=cls_name, member=member):
                    if (cls_name, member) == ("Puzzle", "load"):
                        self.assertIsInstance(attribute, staticmethod)
                    elif isinstance(attribute, property):
                        self.assertIsNotNone(attribute.fget)
                        self.assertEqual(attribute.fset is not None, (cls_name, member) in READ_WRITE)
                    else:
                        self.assertTrue(callable(attribute))
                        self.assertNotIn((cls_name, member), READ_WRITE)

    def test_signatures(self):
        for (cls_name, member), signature in SIGNATURES.items():
            with self.subTest(cls=cls_name, member=member):
                doc = getattr(getattr(zarvix, cls_name), member).__doc__
                self.assertIn(signature, doc)

    def test_overloads_index_form_first(self):
        for member, docs in OVERLOADS.items():
            doc = getattr(zarvix.Problem, member).__doc__
            with self.subTest(member=member):
                self.assertIn("1. %s(self: zarvix.Problem, shape_index: int" % member, doc)
                self.assertIn("2. %s(self: zarvix.Problem, shape: zarvix.Shape" % member, doc)
                self.assertLess(doc.index(docs[0]), doc.index(docs[1] + "\n", doc.index("2. ")))

    def test_classes_without_constructor(self):
        for name in ["Shape", "Problem", "Solution", "Placement", "SolutionIterator"]:
            with self.subTest(cls=name):
                with self.assertRaisesRegex(TypeError, "No constructor defined"):
                    getattr(zarvix, name)()

    def test_module_load_is_puzzle_load(self):
        self.assertEqual(zarvix.load.__doc__, zarvix.Puzzle.load.__doc__)
        with tempfile.TemporaryDirectory() as tmp:
            missing = os.path.join(tmp, "missing.zxpuzzle")
            for load in (zarvix.load, zarvix.Puzzle.load):
                with self.assertRaises(RuntimeError) as raised:
                    load(missing)
                self.assertEqual(str(raised.exception), "Could not open puzzle file: " + missing)


class VoxelEnumTest(unittest.TestCase):
    def test_values_and_export(self):
        expected = {"EMPTY": 0, "FILLED": 1, "VARIABLE": 2}
        self.assertEqual({k: int(v) for k, v in zarvix.Voxel.__members__.items()}, expected)
        for name, value in expected.items():
            self.assertIs(getattr(zarvix, name), getattr(zarvix.Voxel, name))
            self.assertEqual(zarvix.Voxel(value), getattr(zarvix.Voxel, name))
            self.assertEqual(getattr(zarvix.Voxel, name).name, name)

    def test_construction_takes_unsigned_32_bit_values(self):
        for value in (-1, 2 ** 32, 1.0, "1"):
            with self.subTest(value=value):
                with self.assertRaises(TypeError):
                    zarvix.Voxel(value)

    def test_standard_enumeration_members(self):
        filled = zarvix.Voxel.FILLED
        self.assertEqual(pickle.loads(pickle.dumps(filled)), filled)
        self.assertEqual({filled: "f"}[zarvix.Voxel(1)], "f")
        self.assertEqual((int(filled), filled.__index__(), filled.value), (1, 1, 1))
        self.assertNotEqual(filled, zarvix.VARIABLE)
        self.assertEqual(repr(zarvix.EMPTY), "<Voxel.EMPTY: 0>")

    def test_enum_value_as_integer_argument(self):
        shape = zarvix.Puzzle().add_shape(2, 1, 1)
        shape.set_state(1, 0, 0, zarvix.FILLED)
        self.assertTrue(shape.is_filled(1, 0, 0))
        self.assertEqual(shape.get_state(1, 0, 0), zarvix.Voxel.FILLED)
        shape.set(0, 0, 0, zarvix.VARIABLE)
        self.assertTrue(shape.is_variable(0, 0, 0))


class ImportTest(unittest.TestCase):
    def test_repeated_import_finds_the_built_module(self):
        saved = sys.modules.pop("zarvix")
        try:
            again = importlib.import_module("zarvix")
        finally:
            sys.modules["zarvix"] = saved
        self.assertIs(again, saved)
        self.assertIs(importlib.reload(zarvix), zarvix)
        self.assertEqual(repr(zarvix.Puzzle()), "<Puzzle problems=0 shapes=0>")

    def run_python(self, python, code):
        env = dict(os.environ)
        env["PYTHONPATH"] = os.path.dirname(zarvix.__file__)
        return subprocess.run([python, "-c", textwrap.dedent(code)], env=env, capture_output=True, text=True,
                              timeout=120)

    def test_import_starts_no_thread(self):
        result = self.run_python(sys.executable, """
            import os
            before = len(os.listdir("/proc/self/task"))
            import zarvix
            print(before, len(os.listdir("/proc/self/task")))
            """)
        self.assertEqual(result.returncode, 0, result.stderr)
        before, after = result.stdout.split()
        self.assertEqual(after, before)

    def check_sub_interpreter(self, run_line):
        with tempfile.TemporaryDirectory() as tmp:
            report = os.path.join(tmp, "report")
            inner = ("try:\n    import zarvix\nexcept ImportError as e:\n"
                     "    open(%r, 'w').write('ImportError: ' + str(e))\n"
                     "else:\n    open(%r, 'w').write('imported')\n") % (report, report)
            result = self.run_python(sys.executable, run_line % (inner,))
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(report) as f:
                self.assertTrue(f.read().startswith("ImportError: "))

    def test_legacy_sub_interpreter_refused(self):
        try:
            import _testcapi  # noqa: F401
        except ImportError:
            self.skipTest("_testcapi is not available")
        self.check_sub_interpreter("import _testcapi\n_testcapi.run_in_subinterp(%r)\n")

    def test_isolated_sub_interpreter_refused(self):
        try:
            import _xxsubinterpreters  # noqa: F401
        except ImportError:
            self.skipTest("_xxsubinterpreters is not available")
        self.check_sub_interpreter(
            "import _xxsubinterpreters as s\ni = s.create()\ns.run_string(i, %r)\ns.destroy(i)\n")

    @staticmethod
    def find_python(version):
        """An interpreter of the version (for example "3.11"), or None."""
        if shutil.which("pyenv"):
            listed = subprocess.run(["pyenv", "versions", "--bare"], capture_output=True, text=True)
            for installed in listed.stdout.split():
                if installed.startswith(version + "."):
                    found = subprocess.run(["pyenv", "which", "python" + version], capture_output=True, text=True,
                                           env=dict(os.environ, PYENV_VERSION=installed))
                    if found.returncode == 0:
                        return found.stdout.strip()
        python = shutil.which("python" + version)
        if python and subprocess.run([python, "-c", ""], capture_output=True).returncode == 0:
            return python
        return None

    def test_other_interpreter_versions_refused(self):
        tried = 0
        for version in ("3.11", "3.13"):
            python = self.find_python(version)
            if not python:
                continue
            tried += 1
            # The module is built for another interpreter, so it is loaded
            # by path, with lazy symbol binding, as a user forcing it would.
            result = self.run_python(python, """
                import importlib.machinery, importlib.util, os, sys
                sys.setdlopenflags(os.RTLD_LAZY)
                path = %r
                loader = importlib.machinery.ExtensionFileLoader("zarvix", path)
                spec = importlib.util.spec_from_file_location("zarvix", path, loader=loader)
                try:
                    importlib.util.module_from_spec(spec)
                except ImportError as e:
                    print(e)
                else:
                    print("imported")
                print(sys.version)
                """ % zarvix.__file__)
            with self.subTest(version=version):
                self.assertEqual(result.returncode, 0, result.stderr)
                message, interpreter = result.stdout.split("\n", 1)
                self.assertEqual(message, "Python version mismatch: module was compiled for Python 3.12, but the "
                                          "interpreter version is incompatible: %s." % interpreter.rstrip("\n"))
        if not tried:
            self.skipTest("no python3.11 or python3.13 interpreter")


if __name__ == "__main__":
    unittest.main()
