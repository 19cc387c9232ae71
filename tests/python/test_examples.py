"""The example puzzle files and the example script."""

import os
import subprocess
import sys
import unittest

import zarvix

from puzzles import EXAMPLES


def load(name):
    return zarvix.load(os.path.join(EXAMPLES, name + ".zxpuzzle"))


def count(problem):
    return sum(1 for _ in problem.solve())


class ExampleFilesTest(unittest.TestCase):
    def test_known_counts(self):
        # Solution counts of well-known puzzles.
        cases = [("soma", "Soma cube", 240), ("pentominoes", "10 x 6 rectangle", 2339),
                 ("pentominoes", "12 x 5 rectangle", 1010), ("pentominoes", "20 x 3 rectangle", 2)]
        for name, problem_name, expected in cases:
            problems = {p.name: p for p in load(name).problems}
            with self.subTest(problem=problem_name):
                self.assertEqual(count(problems[problem_name]), expected)

    def test_every_problem_has_solutions(self):
        for name in ("soma", "ranges", "cage"):
            for problem in load(name).problems:
                with self.subTest(problem=problem.name):
                    self.assertGreater(count(problem), 0)

    def test_caged_domino_needs_two_moves(self):
        problem = load("cage").problem(0)
        self.assertEqual([(s.level, s.moves_text) for s in problem.solve()], [(2, "2")])


class ExampleScriptTest(unittest.TestCase):
    def test_script_prints_solutions(self):
        env = dict(os.environ, PYTHONPATH=os.path.dirname(zarvix.__file__))
        result = subprocess.run([sys.executable, os.path.join(EXAMPLES, "solve_example.py")], env=env,
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertIn("Domino in a cage: 2 pieces", lines)
        self.assertIn("  solution 1 (assembly 1): moves 2, 2 in total, first piece out after 2", lines)
        self.assertIn("  1 solutions", lines)


if __name__ == "__main__":
    unittest.main()
