"""Programs that end while a solve runs and threads wait on its iterator.

Each case runs as a program of its own: the interpreter's shutdown ends the
daemon threads that ask for the interpreter lock back while it runs, and the
process must still exit with the status the program chose, promptly, and
without a termination message."""

import concurrent.futures
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RUN_LIMIT = 60.0  # generous for sanitizer builds on a busy machine

PROLOGUE = """
import os, sys, threading, time
import zarvix
from puzzles import EXAMPLES, box, endless, make_problem

def daemon(target):
    threading.Thread(target=target, daemon=True).start()

def workload(name):
    if name == "endless":
        return endless()
    if name == "mutilated board":  # dominoes on a board without two opposite corners: no assembly
        puzzle = zarvix.Puzzle()
        domino = [(0, 0, 0), (1, 0, 0)]
        cells = [(x, y, 0) for (x, y, _) in box(10, 10, 1) if (x, y) not in ((0, 0), (9, 9))]
        return puzzle, make_problem(puzzle, cells, [(domino, 49, 49)])
    if name == "pentominoes":  # many assemblies, each taken apart
        puzzle = zarvix.load(os.path.join(EXAMPLES, "pentominoes.zxpuzzle"))
        return puzzle, next(p for p in puzzle.problems if p.name == "10 x 6 rectangle")
    if name == "large matrix":  # building it takes a while, and a stop has to wait for it
        bent = [(0, 0, 0), (1, 0, 0), (2, 0, 0), (0, 1, 0), (0, 0, 1)]
        puzzle = zarvix.Puzzle()
        return puzzle, make_problem(puzzle, box(30, 30, 30), [(bent, 0, 30 ** 3 // 5)])
    raise ValueError(name)

def drain(it):
    for _ in it:
        pass

class SlowCleanup:
    def __del__(self, sleep=time.sleep):
        sleep(0.3)

def keep_shutdown_busy():
    # Garbage in a cycle is collected by the shutdown itself, after the
    # other threads have lost the interpreter lock: its slow finaliser gives
    # every waiting thread the time to wake up and ask for the lock back.
    cleanup = SlowCleanup()
    cleanup.cycle = cleanup
"""

# What the daemon threads do before the main thread ends after its delay.
SCENARIOS = {
    "next": "it = problem.solve(disassemble=DISASSEMBLE, threads=1)\n"
            "daemon(lambda: next(it, None))\n",
    "stop": "it = problem.solve(disassemble=DISASSEMBLE, threads=1)\n"
            "time.sleep(0.02)\n"
            "daemon(it.stop)\n",
    "several threads": "it = problem.solve(disassemble=DISASSEMBLE, threads=2)\n"
                       "for _ in range(3):\n"
                       "    daemon(lambda: drain(it))\n",
    "dropping iterators": "def churn():\n"
                          "    while True:\n"
                          "        problem.solve(disassemble=DISASSEMBLE, threads=1)\n"
                          "daemon(churn)\n",
    "no consumer": "it = problem.solve(disassemble=DISASSEMBLE, threads=1)\n",
}

# How the main thread ends: its last line, the exit status and the text
# expected on standard error.
ENDINGS = {"return": ("", 0, ""), "sys.exit": ("sys.exit(3)\n", 3, ""),
           "exception": ("raise KeyError('last line')\n", 1, "KeyError: 'last line'")}

# (scenario, workload, delays in seconds, ending)
TABLE = [
    ("next", "mutilated board", (0.0, 0.05, 0.3), "return"),
    ("next", "mutilated board", (0.05,), "sys.exit"),
    ("next", "mutilated board", (0.05,), "exception"),
    ("stop", "large matrix", (0.05, 0.1), "return"),
    ("several threads", "endless", (0.05, 0.3), "return"),
    ("several threads", "pentominoes", (0.05, 0.3), "return"),
    ("dropping iterators", "endless", (0.05, 0.3), "return"),
    ("no consumer", "endless", (0.0, 0.1), "return"),
    ("no consumer", "pentominoes", (0.1,), "sys.exit"),
]


def program(scenario, workload, delay, ending, disassemble):
    return (PROLOGUE + "puzzle, problem = workload(%r)\n" % workload
            + SCENARIOS[scenario].replace("DISASSEMBLE", repr(disassemble))
            + "time.sleep(%r)\nkeep_shutdown_busy()\n" % delay + ENDINGS[ending][0])


def run(code):
    try:
        result = subprocess.run([sys.executable, "-c", code], cwd=HERE, capture_output=True, text=True,
                                timeout=RUN_LIMIT)
    except subprocess.TimeoutExpired:
        return None, "still running after %.0f s" % RUN_LIMIT
    return result.returncode, result.stderr


class ExitWhileSolvingTest(unittest.TestCase):
    def test_exit_status_and_no_termination(self):
        cases = [(scenario, workload, delay, ending, disassemble)
                 for scenario, workload, delays, ending in TABLE
                 for delay in delays for disassemble in (False, True)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            outcomes = list(pool.map(lambda case: run(program(*case)), cases))
        for case, (status, stderr) in zip(cases, outcomes):
            scenario, workload, delay, ending, disassemble = case
            with self.subTest(scenario=scenario, workload=workload, delay=delay, ending=ending,
                              disassemble=disassemble):
                _, expected_status, expected_text = ENDINGS[ending]
                self.assertEqual(status, expected_status, stderr)
                self.assertIn(expected_text, stderr)
                self.assertNotIn("terminate", stderr)
                self.assertNotIn("Fatal Python error", stderr)


if __name__ == "__main__":
    unittest.main()
