"""Problem and Puzzle wrappers: edits, checks, files."""

import gzip
import os
import tempfile
import unittest

import zarvix
from puzzles import add_cells, box


class PuzzleTest(unittest.TestCase):
    def test_new_puzzle(self):
        puzzle = zarvix.Puzzle()
        self.assertEqual((puzzle.num_shapes, puzzle.num_problems), (0, 0))
        self.assertEqual(puzzle.shapes, [])
        self.assertEqual(puzzle.problems, [])
        self.assertEqual(repr(puzzle), "<Puzzle problems=0 shapes=0>")
        puzzle.comment = "a comment"
        self.assertEqual(puzzle.comment, "a comment")

    def test_add_and_list(self):
        puzzle = zarvix.Puzzle()
        a = puzzle.add_shape(1, 2, 3, "a")
        b = puzzle.add_shape(4, 5, 6)
        p = puzzle.add_problem("p")
        q = puzzle.add_problem()
        self.assertEqual([s.index for s in puzzle.shapes], [0, 1])
        self.assertEqual([s.dimensions for s in puzzle.shapes], [(1, 2, 3), (4, 5, 6)])
        self.assertEqual((a.name, puzzle.shape(1).name), ("a", b.name))
        self.assertEqual([x.index for x in puzzle.problems], [0, 1])
        self.assertEqual((p.name, puzzle.problem(1).name), ("p", q.name))
        self.assertEqual((b.name, q.name), ("", ""))  # the default name leaves the new ones unnamed
        self.assertEqual(repr(puzzle), "<Puzzle problems=2 shapes=2>")

    def test_index_errors(self):
        puzzle = zarvix.Puzzle()
        puzzle.add_shape(1, 1, 1)
        puzzle.add_problem()
        for call, message in [(lambda: puzzle.shape(1), "Shape index out of range"),
                              (lambda: puzzle.problem(1), "Problem index out of range")]:
            with self.assertRaises(IndexError) as raised:
                call()
            self.assertEqual(str(raised.exception), message)

    def test_add_shape_refuses_sizes_the_file_cannot_hold(self):
        puzzle = zarvix.Puzzle()
        for size in [(65537, 1, 1), (1, 65537, 1), (1, 1, 65537), (1024, 1024, 1025), (65536, 65536, 1)]:
            with self.subTest(size=size):
                with self.assertRaises(ValueError):
                    puzzle.add_shape(*size)
        self.assertEqual(puzzle.num_shapes, 0)
        self.assertEqual(puzzle.add_shape(65536, 1, 1).size_x, 65536)
        with self.assertRaises(TypeError):
            puzzle.add_shape(-1, 1, 1)

    def test_shape_keeps_puzzle_alive(self):
        shape = zarvix.Puzzle().add_shape(2, 2, 2, "kept")
        problem = zarvix.Puzzle().add_problem("kept too")
        self.assertEqual(shape.name, "kept")
        self.assertEqual(problem.name, "kept too")


class ProblemTest(unittest.TestCase):
    def setUp(self):
        self.puzzle = zarvix.Puzzle()
        self.shapes = [self.puzzle.add_shape(1, 1, 1, str(i)) for i in range(3)]
        self.problem = self.puzzle.add_problem("p")

    def test_new_problem(self):
        self.assertEqual(self.problem.result_shape_index, -1)
        self.assertEqual(self.problem.num_pieces, 0)
        self.assertEqual(repr(self.problem), "<Problem index=0 name='p' pieces=0>")
        self.problem.name = "q"
        self.assertEqual(self.puzzle.problem(0).name, "q")

    def test_set_result(self):
        self.problem.set_result(2)
        self.assertEqual(self.problem.result_shape_index, 2)
        self.problem.set_result(self.shapes[1])
        self.assertEqual(self.problem.result_shape_index, 1)
        other = zarvix.Puzzle()
        other.add_shape(1, 1, 1)
        self.problem.set_result(other.shape(0))  # taken by its index
        self.assertEqual(self.problem.result_shape_index, 0)
        for bad in ("1", 1.0, None, -1):
            with self.assertRaises(TypeError):
                self.problem.set_result(bad)
        self.assertEqual(self.problem.result_shape_index, 0)

    def test_piece_ranges(self):
        cases = [((5, 3), (3, 3)), ((2, 5), (2, 5)), ((0, 0), (0, 0)), ((4, 4), (4, 4))]
        for (low, high), expected in cases:
            with self.subTest(low=low, high=high):
                self.problem.set_piece_range(0, low, high)
                self.assertEqual((self.problem.get_piece_min(0), self.problem.get_piece_max(0)), expected)
        self.problem.set_piece_count(self.shapes[1], 2)
        self.problem.set_piece_range(self.shapes[2], 1, 3)
        self.assertEqual((self.problem.get_piece_min(1), self.problem.get_piece_max(1)), (2, 2))
        self.assertEqual(self.problem.num_pieces, 4 + 2 + 3)
        self.assertEqual(repr(self.problem), "<Problem index=0 name='p' pieces=9>")

    def test_shape_that_is_no_part(self):
        self.assertEqual((self.problem.get_piece_min(1), self.problem.get_piece_max(1)), (0, 0))

    def test_shape_index_checks(self):
        calls = [
            lambda: self.problem.set_result(3),
            lambda: self.problem.set_piece_count(3, 1),
            lambda: self.problem.set_piece_range(3, 1, 2),
            lambda: self.problem.get_piece_min(3),
            lambda: self.problem.get_piece_max(3),
        ]
        for call in calls:
            with self.assertRaises(IndexError) as raised:
                call()
            self.assertEqual(str(raised.exception), "Shape index out of range")
        self.assertEqual(self.problem.result_shape_index, -1)

    def test_piece_counts_above_16_bits_refused(self):
        self.problem.set_piece_range(0, 1, 2)
        for call in [lambda: self.problem.set_piece_count(0, 65536),
                     lambda: self.problem.set_piece_range(0, 1, 65536),
                     lambda: self.problem.set_piece_range(0, 65536, 65536)]:
            with self.assertRaises(ValueError):
                call()
        self.assertEqual((self.problem.get_piece_min(0), self.problem.get_piece_max(0)), (1, 2))
        self.problem.set_piece_count(0, 65535)
        self.assertEqual(self.problem.get_piece_max(0), 65535)


class FileTest(unittest.TestCase):
    def build(self):
        puzzle = zarvix.Puzzle()
        puzzle.comment = "round trip"
        result = add_cells(puzzle, box(2, 2, 1), "square")
        piece = add_cells(puzzle, [(0, 0, 0), (1, 0, 0)], "domino")
        piece.set_color(1, 0, 0, 3)
        problem = puzzle.add_problem("two dominoes")
        problem.set_result(result)
        problem.set_piece_range(piece, 1, 2)
        return puzzle

    def test_save_and_load(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "päzzle.zxpuzzle")
            self.build().save(path)
            with open(path, "rb") as f:
                self.assertEqual(f.read(2), b"\x1f\x8b")
            loaded = zarvix.load(path)
        self.assertEqual(loaded.comment, "round trip")
        self.assertEqual([(s.name, s.dimensions, s.count_filled()) for s in loaded.shapes],
                         [("square", (2, 2, 1), 4), ("domino", (2, 1, 1), 2)])
        self.assertEqual(loaded.shape(1).get(1, 0, 0), 1 | (3 << 2))
        problem = loaded.problem(0)
        self.assertEqual((problem.name, problem.result_shape_index), ("two dominoes", 0))
        self.assertEqual((problem.get_piece_min(1), problem.get_piece_max(1)), (1, 2))

    def test_file_errors(self):
        with tempfile.TemporaryDirectory() as tmp:
            target = os.path.join(tmp, "no", "such", "dir.zxpuzzle")
            with self.assertRaises(RuntimeError) as raised:
                self.build().save(target)
            self.assertEqual(str(raised.exception), "Could not open puzzle file for writing: " + target)
            broken = os.path.join(tmp, "broken.zxpuzzle")
            with gzip.open(broken, "wb") as f:
                f.write(b"<?xml version=\"1.0\"?>\n<puzzle version=\"2\"><gridType")
            with self.assertRaises(RuntimeError) as raised:
                zarvix.Puzzle.load(broken)
            self.assertTrue(str(raised.exception).startswith("xml Parser Exception : "), str(raised.exception))

    def test_text_a_file_cannot_hold_is_refused(self):
        # Such a character would end the text when the file is read back.
        puzzle = self.build()
        shape, problem = puzzle.shape(1), puzzle.problem(0)
        texts = [("comment", puzzle), ("name", shape), ("name", problem)]
        for char, code in [("\0", "U+0000"), ("\x01", "U+0001"), ("\x08", "U+0008"), ("\x0b", "U+000B"),
                           ("\x0c", "U+000C"), ("\x1f", "U+001F")]:
            message = "Text contains the control character %s, which a puzzle file cannot hold" % code
            calls = [lambda attribute=attribute, owner=owner: setattr(owner, attribute, "a" + char + "b")
                     for attribute, owner in texts]
            calls += [lambda: puzzle.add_shape(1, 1, 1, "a" + char), lambda: puzzle.add_problem(char)]
            for number, call in enumerate(calls):
                with self.subTest(code=code, call=number):
                    with self.assertRaises(ValueError) as raised:
                        call()
                    self.assertEqual(str(raised.exception), message)
        self.assertEqual([getattr(owner, attribute) for attribute, owner in texts],
                         ["round trip", "domino", "two dominoes"])
        self.assertEqual((puzzle.num_shapes, puzzle.num_problems), (2, 1))

        # tab, line feed and carriage return are accepted, and so is everything from the blank on
        puzzle.comment = "tab\tline\nend\r"
        self.assertEqual(puzzle.comment, "tab\tline\nend\r")
        puzzle.comment = "tab\tline\nend \x7f é <&>"
        shape.name = problem.name = "x \x7f é <&>"
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "text.zxpuzzle")
            puzzle.save(path)
            loaded = zarvix.load(path)
        self.assertEqual(loaded.comment, "tab\tline\nend \x7f é <&>")
        self.assertEqual((loaded.shape(1).name, loaded.problem(0).name), ("x \x7f é <&>", "x \x7f é <&>"))

        # A character reference in a file can still bring one in; saving it then fails the writer's check.
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "reference.zxpuzzle")
            zarvix.Puzzle().save(path)
            with gzip.open(path) as f:
                text = f.read()
            with gzip.open(path, "wb") as f:
                f.write(text.replace(b"<comment/>", b"<comment>a&#1;b</comment>"))
            loaded = zarvix.load(path)
            self.assertEqual(loaded.comment, "a\x01b")
            with self.assertRaises(RuntimeError) as raised:
                loaded.save(os.path.join(tmp, "again.zxpuzzle"))
            self.assertEqual(str(raised.exception), "text holds a control character that XML 1.0 cannot represent")
            # Saving over the file it came from fails the same way and leaves the file as it was.
            with self.assertRaises(RuntimeError):
                loaded.save(path)
            self.assertEqual(zarvix.load(path).comment, "a\x01b")

    def test_paths_with_a_nul_are_refused(self):
        # The name would end at the NUL, and another file would be read or written.
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "a")
            self.build().save(path)
            with open(path, "rb") as f:
                saved = f.read()
            calls = [lambda: zarvix.load(path + "\0b"), lambda: zarvix.Puzzle.load(path + "\0"),
                     lambda: zarvix.Puzzle().save(path + "\0b")]
            for number, call in enumerate(calls):
                with self.subTest(call=number):
                    with self.assertRaises(ValueError) as raised:
                        call()
                    self.assertEqual(str(raised.exception), "embedded null character")
            self.assertEqual(os.listdir(tmp), ["a"])
            with open(path, "rb") as f:
                self.assertEqual(f.read(), saved)


if __name__ == "__main__":
    unittest.main()
