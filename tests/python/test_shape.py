"""Shape: voxel edits, their follow-up, bulk fill and argument checks."""

import unittest

import zarvix

OUTSIDE = "(x<sx)&&(y<sy)&&(z<sz)"


def new_shape(sx=3, sy=2, sz=2, name="s"):
    puzzle = zarvix.Puzzle()
    return puzzle, puzzle.add_shape(sx, sy, sz, name)


class ShapePropertiesTest(unittest.TestCase):
    def test_sizes_name_index_repr(self):
        puzzle, first = new_shape(3, 2, 4, "first")
        second = puzzle.add_shape(1, 1, 1)
        self.assertEqual((first.size_x, first.size_y, first.size_z), (3, 2, 4))
        self.assertEqual(first.dimensions, (3, 2, 4))
        self.assertEqual((first.index, second.index), (0, 1))
        self.assertEqual(first.count_empty(), 24)
        first.set(2, 1, 3, 1)
        self.assertEqual(repr(first), "<Shape #0 'first' size=(3,2,4) filled=1>")
        first.name = "renamed"
        self.assertEqual(puzzle.shape(0).name, "renamed")
        self.assertEqual(repr(second), "<Shape #1 '' size=(1,1,1) filled=0>")

    def test_wrappers_share_the_shape(self):
        puzzle, shape = new_shape()
        other = puzzle.shapes[0]
        shape.set_state(0, 1, 1, zarvix.FILLED)
        self.assertTrue(other.is_filled(0, 1, 1))
        self.assertEqual(other.count_filled(), 1)


class VoxelEditTest(unittest.TestCase):
    def test_byte_edits(self):
        # (edit, expected voxel byte) starting from an empty voxel
        cases = [
            ([("set", 257)], 1),
            ([("set", 4)], 0),  # an empty voxel keeps no colour bits
            ([("set", -1)], 255),
            ([("set", 2)], 2),
            ([("set_color", 5)], 0),
            ([("set_state", 1), ("set_color", 5)], 21),
            ([("set_state", 1), ("set_color", 5), ("set_state", 0)], 0),
            ([("set_state", 1), ("set_color", 63), ("set_state", 2)], 254),
        ]
        for edits, byte in cases:
            _, shape = new_shape()
            for method, value in edits:
                getattr(shape, method)(1, 1, 0, value)
            with self.subTest(edits=edits):
                self.assertEqual(shape.get(1, 1, 0), byte)
                self.assertEqual(shape.get_state(1, 1, 0), byte & 3)
                self.assertEqual(shape.get_color(1, 1, 0), byte >> 2)
                self.assertEqual(shape.is_empty(1, 1, 0), byte & 3 == 0)
                self.assertEqual(shape.is_filled(1, 1, 0), byte & 3 == 1)
                self.assertEqual(shape.is_variable(1, 1, 0), byte & 3 == 2)

    def test_coordinate_checks(self):
        _, shape = new_shape(3, 2, 2)
        calls = [
            lambda: shape.get(3, 0, 0),
            lambda: shape.get_state(0, 2, 0),
            lambda: shape.is_filled(0, 0, 2),
            lambda: shape.set(3, 0, 0, 1),
            lambda: shape.set_state(0, 0, 2, 1),
            lambda: shape.set_color(0, 2, 0, 1),
        ]
        for call in calls:
            with self.assertRaises(RuntimeError) as raised:
                call()
            self.assertEqual(str(raised.exception), OUTSIDE)
        self.assertEqual(shape.count_empty(), 12)

    def test_colour_check_comes_first(self):
        _, shape = new_shape()
        shape.set(0, 0, 0, 1)
        for x in (0, 99):  # inside and outside the shape
            with self.assertRaises(RuntimeError) as raised:
                shape.set_color(x, 0, 0, 64)
            self.assertEqual(str(raised.exception), "color < 64")
        self.assertEqual(shape.get(0, 0, 0), 1)

    def test_argument_types(self):
        _, shape = new_shape()
        bad_calls = [
            lambda: shape.get(-1, 0, 0),
            lambda: shape.get(2 ** 32, 0, 0),
            lambda: shape.get(1.0, 0, 0),
            lambda: shape.get("1", 0, 0),
            lambda: shape.set(0, 0, 0, 2 ** 31),
            lambda: shape.set_color(0, 0, 0, -1),
            lambda: shape.set_state(0, 0, 0, 1.5),
        ]
        for call in bad_calls:
            with self.assertRaises(TypeError):
                call()
        self.assertEqual(shape.count_empty(), 12)
        shape.set(0, 0, 0, -(2 ** 31))  # signed: the low 8 bits are 0
        self.assertEqual(shape.get(0, 0, 0), 0)

    def test_integer_like_arguments(self):
        class Index:
            def __index__(self):
                return 2

        class Int:  # int() converts it, but it has no __index__
            def __int__(self):
                return 2

        for value in (Index(), Int(), zarvix.VARIABLE):
            _, shape = new_shape()
            with self.subTest(value=type(value).__name__):
                shape.set(value, 0, 0, value)
                self.assertEqual(shape.get(2, 0, 0), 2)
                self.assertTrue(shape.is_variable(value, 0, 0))


class FillTest(unittest.TestCase):
    def test_fill_accepts_any_iterable(self):
        inputs = [
            [(0, 0, 0), (2, 1, 1)],
            ((0, 0, 0), [2, 1, 1]),
            {(0, 0, 0), (2, 1, 1)},
            (c for c in [(0, 0, 0), (2, 1, 1)]),
            iter([(0, 0, 0), (2, 1, 1), (0, 0, 0)]),
            {(0, 0, 0): "a", (2, 1, 1): "b"},
        ]
        for coords in inputs:
            _, shape = new_shape()
            shape.fill(coords)
            with self.subTest(coords=type(coords)):
                self.assertEqual(shape.count_filled(), 2)
                self.assertEqual(shape.get(0, 0, 0), 1)
                self.assertEqual(shape.get(2, 1, 1), 1)

    def test_fill_overwrites_colour_and_variable(self):
        _, shape = new_shape()
        shape.set(1, 0, 0, 2 | (7 << 2))
        shape.fill([(1, 0, 0)])
        self.assertEqual(shape.get(1, 0, 0), 1)

    def test_bad_element_changes_nothing(self):
        bad = [
            [(0, 0, 0), (1, 1)],
            [(0, 0, 0), (1, 1, 1, 1)],
            [(0, 0, 0), (1, -1, 0)],
            [(0, 0, 0), (1, 2 ** 32, 0)],
            [(0, 0, 0), (1.0, 0, 0)],
            [(0, 0, 0), 5],
            [(0, 0, 0), "abc"],
            [(0, 0, 0), None],
            "abc",
        ]
        for coords in bad:
            _, shape = new_shape()
            with self.subTest(coords=coords):
                with self.assertRaises(TypeError):
                    shape.fill(coords)
                self.assertEqual(shape.count_filled(), 0)

    def test_not_iterable(self):
        _, shape = new_shape()
        for value in (5, None, 1.5):
            with self.assertRaises(TypeError):
                shape.fill(value)

    def test_generator_error_propagates_before_change(self):
        def coords():
            yield (0, 0, 0)
            raise KeyError("stop here")

        _, shape = new_shape()
        with self.assertRaises(KeyError):
            shape.fill(coords())
        self.assertEqual(shape.count_filled(), 0)

    def test_coordinate_outside_keeps_earlier_cells(self):
        puzzle, shape = new_shape(3, 2, 2)
        problem = puzzle.add_problem()
        with self.assertRaises(RuntimeError) as raised:
            shape.fill([(1, 1, 1), (2, 1, 1), (3, 0, 0), (0, 0, 0)])
        self.assertEqual(str(raised.exception), OUTSIDE)
        self.assertEqual(shape.count_filled(), 2)
        self.assertFalse(shape.is_filled(0, 0, 0))
        # The bounding box was recomputed: a single-cell piece placed into
        # the shape finds exactly the two filled cells.
        piece = puzzle.add_shape(1, 1, 1)
        piece.set(0, 0, 0, 1)
        problem.set_result(shape)
        problem.set_piece_range(piece, 0, 2)
        shape.set(0, 0, 0, 0)  # a later single edit works as usual
        found = [sorted((p.x, p.y, p.z) for p in s.placements if p.is_placed) for s in problem.solve()]
        self.assertIn([(1, 1, 1), (2, 1, 1)], found)

    def test_empty_fill_changes_nothing(self):
        _, shape = new_shape()
        shape.set(1, 1, 1, 1)
        shape.fill([])
        self.assertEqual(shape.count_filled(), 1)
        self.assertEqual(shape.get(1, 1, 1), 1)


if __name__ == "__main__":
    unittest.main()
