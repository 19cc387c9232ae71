"""Small puzzles built through the module, shared by the tests."""

import os
import sys

import zarvix

EXAMPLES = os.environ.get("ZX_EXAMPLES_DIR",
                          os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples"))
sys.path.insert(0, EXAMPLES)

from make_examples import SOMA_PIECES, box  # noqa: E402  (the examples' own pieces)

T_TETROMINO = SOMA_PIECES["T"]


def add_cells(puzzle, cells, name=""):
    """A new shape just large enough for the cells, with them filled."""
    size = [max(c[i] for c in cells) + 1 for i in range(3)]
    shape = puzzle.add_shape(*size, name=name)
    shape.fill(cells)
    return shape


def make_problem(puzzle, result_cells, pieces, name=""):
    """pieces: list of (cells, min_count, max_count)."""
    problem = puzzle.add_problem(name)
    problem.set_result(add_cells(puzzle, result_cells, "result"))
    for number, (cells, low, high) in enumerate(pieces):
        problem.set_piece_range(add_cells(puzzle, cells, "piece %d" % number), low, high)
    return problem


def soma():
    puzzle = zarvix.Puzzle()
    problem = puzzle.add_problem("Soma cube")
    problem.set_result(add_cells(puzzle, box(3, 3, 3), "cube"))
    for name, cells in SOMA_PIECES.items():
        problem.set_piece_count(add_cells(puzzle, cells, name), 1)
    return puzzle, problem


def endless():
    """A problem without solutions whose search runs for a long time:
    25 T-tetrominoes cannot tile a 10 x 10 square (each covers three cells
    of one chessboard colour), but the search does not know that, and as
    separate pieces their orders multiply the work."""
    puzzle = zarvix.Puzzle()
    problem = make_problem(puzzle, box(10, 10, 1), [(T_TETROMINO, 1, 1)] * 25, "no tiling")
    return puzzle, problem


def short_no_tiling():
    """Like endless, but 12 T-tetrominoes in a 6 x 8 rectangle: the whole
    search ends after about 600,000 iterations."""
    puzzle = zarvix.Puzzle()
    problem = make_problem(puzzle, box(6, 8, 1), [(T_TETROMINO, 1, 1)] * 12, "no tiling")
    return puzzle, problem


def thread_count():
    return len(os.listdir("/proc/self/task"))


def linked_rings():
    """Two square rings linked like chain links, so that they cannot be
    slid apart, and unit cubes that may stand in for either ring: the
    assemblies with both rings placed cannot be taken apart, all others
    can."""
    ring_a = [(x, y, 1) for x in range(3) for y in range(3) if (x, y) != (1, 1)]
    ring_b = [(x, 1, z) for x in range(1, 4) for z in range(3) if (x, z) != (2, 1)]
    ring = [(x, y, 0) for x in range(3) for y in range(3) if (x, y) != (1, 1)]
    puzzle = zarvix.Puzzle()
    problem = make_problem(puzzle, sorted(set(ring_a) | set(ring_b)), [(ring, 0, 2), ([(0, 0, 0)], 0, 16)],
                           "linked rings")
    return puzzle, problem
