"""Builds the example puzzle files of this directory through the module.

Run from the repository root through the build's launcher:
    build/release/zarvix-python examples/make_examples.py
"""

import itertools
import os

import zarvix

HERE = os.path.dirname(os.path.abspath(__file__))

SOMA_PIECES = {
    "V": [(0, 0, 0), (1, 0, 0), (0, 1, 0)],
    "L": [(0, 0, 0), (1, 0, 0), (2, 0, 0), (0, 1, 0)],
    "T": [(0, 0, 0), (1, 0, 0), (2, 0, 0), (1, 1, 0)],
    "Z": [(0, 0, 0), (1, 0, 0), (1, 1, 0), (2, 1, 0)],
    "A": [(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 0, 1)],
    "B": [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 1, 1)],
    "P": [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)],
}


def box(sx, sy, sz):
    return list(itertools.product(range(sx), range(sy), range(sz)))


def add_cells(puzzle, name, cells):
    size = [max(c[i] for c in cells) + 1 for i in range(3)]
    shape = puzzle.add_shape(*size, name=name)
    shape.fill(cells)
    return shape


def add_problem(puzzle, name, result, parts):
    """parts: list of (shape, min_count, max_count)."""
    problem = puzzle.add_problem(name)
    problem.set_result(result)
    for shape, low, high in parts:
        problem.set_piece_range(shape, low, high)
    return problem


def flat(*rows):
    """Cells of a drawing in the x-y plane, '#' marking a cell."""
    return [(x, y, 0) for y, row in enumerate(rows) for x, c in enumerate(row) if c == "#"]


def soma():
    puzzle = zarvix.Puzzle()
    puzzle.comment = "The seven Soma pieces: the 3x3x3 cube, and the six tetracubes in a 2x3x4 box."
    shapes = {name: add_cells(puzzle, name, cells) for name, cells in SOMA_PIECES.items()}
    add_problem(puzzle, "Soma cube", add_cells(puzzle, "cube", box(3, 3, 3)),
                [(s, 1, 1) for s in shapes.values()])
    add_problem(puzzle, "Six tetracubes in a box", add_cells(puzzle, "box", box(4, 3, 2)),
                [(s, 1, 1) for name, s in shapes.items() if name != "V"])
    return puzzle


def pentominoes():
    pieces = {
        "F": flat(".##", "##.", ".#."),
        "I": flat("#####"),
        "L": flat("#...", "####"),
        "N": flat("##..", ".###"),
        "P": flat("##", "##", "#."),
        "T": flat("###", ".#.", ".#."),
        "U": flat("#.#", "###"),
        "V": flat("#..", "#..", "###"),
        "W": flat("#..", "##.", ".##"),
        "X": flat(".#.", "###", ".#."),
        "Y": flat("####", ".#.."),
        "Z": flat("##.", ".#.", ".##"),
    }
    puzzle = zarvix.Puzzle()
    puzzle.comment = "The twelve pentominoes in rectangles of 60 cells."
    shapes = [add_cells(puzzle, name, cells) for name, cells in pieces.items()]
    for sx, sy in ((10, 6), (12, 5), (20, 3)):
        rectangle = add_cells(puzzle, "%dx%d" % (sx, sy), box(sx, sy, 1))
        add_problem(puzzle, "%d x %d rectangle" % (sx, sy), rectangle, [(s, 1, 1) for s in shapes])
    return puzzle


def ranges():
    puzzle = zarvix.Puzzle()
    puzzle.comment = "Problems whose pieces are used a range of times."
    corner = add_cells(puzzle, "corner", [(0, 0, 0), (1, 0, 0), (0, 1, 0)])
    bar = add_cells(puzzle, "bar", [(0, 0, 0), (1, 0, 0), (2, 0, 0)])
    cube = add_cells(puzzle, "cube", [(0, 0, 0)])
    add_problem(puzzle, "Trominoes in a 3x3x2 box", add_cells(puzzle, "3x3x2", box(3, 3, 2)),
                [(corner, 0, 6), (bar, 0, 6)])
    add_problem(puzzle, "Corners and at most two cubes", add_cells(puzzle, "2x2x2", box(2, 2, 2)),
                [(corner, 2, 3), (cube, 0, 2)])
    return puzzle


def cage():
    # A closed box with a channel inside: the domino has to slide along the
    # channel before it can leave through the slot in the lid.
    channel = {(1, 1, 1), (2, 1, 1), (3, 1, 1)}
    slot = {(1, 1, 2), (2, 1, 2)}
    puzzle = zarvix.Puzzle()
    puzzle.comment = "Pieces that need more than one move to come out."
    walls = add_cells(puzzle, "cage", [c for c in box(5, 3, 3) if c not in channel | slot])
    domino = add_cells(puzzle, "domino", [(0, 0, 0), (1, 0, 0)])
    stopper = add_cells(puzzle, "stopper", [(0, 0, 0)])
    add_problem(puzzle, "Domino in a cage",
                add_cells(puzzle, "caged domino", [c for c in box(5, 3, 3) if c not in {(1, 1, 1)} | slot]),
                [(walls, 1, 1), (domino, 1, 1)])
    add_problem(puzzle, "Domino and stopper in a cage",
                add_cells(puzzle, "caged domino and stopper",
                          [c for c in box(5, 3, 3) if c not in {(1, 1, 1), (2, 1, 2)}]),
                [(walls, 1, 1), (domino, 1, 1), (stopper, 1, 1)])
    return puzzle


def main():
    for name, build in (("soma", soma), ("pentominoes", pentominoes), ("ranges", ranges), ("cage", cage)):
        path = os.path.join(HERE, name + ".zxpuzzle")
        build().save(path)
        print("wrote", path)


if __name__ == "__main__":
    main()
