"""Loads an example puzzle, solves each of its problems and prints the
solutions with their disassembly.

    build/release/zarvix-python examples/solve_example.py [puzzle file] [--show N]
"""

import argparse
import os

import zarvix

HERE = os.path.dirname(os.path.abspath(__file__))


def describe(solution):
    if not solution.has_disassembly:
        return "solution %d (assembly %d)" % (solution.solution_number, solution.assembly_number)
    return "solution %d (assembly %d): moves %s, %d in total, first piece out after %d" % (
        solution.solution_number, solution.assembly_number, solution.moves_text, solution.total_moves,
        solution.level)


def solve(problem, show):
    print("%s: %d pieces" % (problem.name, problem.num_pieces))
    count = 0
    for solution in problem.solve():
        count += 1
        if count <= show:
            print("  " + describe(solution))
            for p in solution.placements:
                if p.is_placed:
                    print("    piece %d at (%d, %d, %d), transformation %d" % (p.piece_id, p.x, p.y, p.z,
                                                                           p.transformation))
    print("  %d solutions" % count)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("puzzle", nargs="?", default=os.path.join(HERE, "cage.zxpuzzle"))
    parser.add_argument("--show", type=int, default=3, help="solutions to print per problem")
    args = parser.parse_args()
    puzzle = zarvix.load(args.puzzle)
    print(puzzle.comment)
    for problem in puzzle.problems:
        solve(problem, args.show)


if __name__ == "__main__":
    main()
