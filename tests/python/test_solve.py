"""The solution iterator: results, stop, interruption, queue and threads."""

import gc
import gzip
import os
import signal
import threading
import tempfile
import time
import unittest

import zarvix
from puzzles import box, endless, linked_rings, make_problem, short_no_tiling, soma, thread_count

SOMA_SOLUTIONS = 240


def placements_key(solution):
    return tuple((p.piece_id, p.transformation, p.x, p.y, p.z, p.is_placed) for p in solution.placements)


def wait_until(condition, limit=30.0):
    deadline = time.monotonic() + limit
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("condition not reached")
        time.sleep(0.01)


def busy_wait(seconds):
    """Finer than sleep, which rounds short waits up."""
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        pass


def wait_for_stall(iterator, limit=30.0):
    """Waits until the search has started and then stopped making progress,
    which a single-threaded search does when it waits for room in the queue."""
    wait_until(lambda: iterator.iterations > 0, limit)
    last = -1
    while last != iterator.iterations:
        last = iterator.iterations
        time.sleep(0.2)


class SomaTest(unittest.TestCase):
    def solve_all(self, **flags):
        _, problem = soma()
        return list(problem.solve(**flags))

    def test_solution_counts(self):
        for threads in (1, 4):
            for keep_mirror, count in ((False, SOMA_SOLUTIONS), (True, 2 * SOMA_SOLUTIONS)):
                with self.subTest(threads=threads, keep_mirror=keep_mirror):
                    solutions = self.solve_all(threads=threads, keep_mirror=keep_mirror)
                    self.assertEqual(len(solutions), count)
                    self.assertEqual(len({placements_key(s) for s in solutions}), count)

    def test_serial_solutions(self):
        solutions = self.solve_all(threads=1)
        self.assertEqual([s.solution_number for s in solutions], list(range(1, SOMA_SOLUTIONS + 1)))
        self.assertEqual([s.assembly_number for s in solutions], list(range(1, SOMA_SOLUTIONS + 1)))
        for s in solutions:
            self.assertTrue(s.has_disassembly)
            self.assertEqual([p.piece_id for p in s.placements], list(range(7)))
            self.assertTrue(all(p.is_placed and p.transformation < 24 for p in s.placements))
            self.assertGreaterEqual(s.total_moves, s.level)
            self.assertGreaterEqual(s.level, 1)
            self.assertEqual(repr(s), "<Solution #%d level=%d moves='%s' pieces=7>"
                             % (s.solution_number, s.level, s.moves_text))
            p = s.placements[0]
            self.assertEqual(repr(p), "<Placement piece=0 pos=(%d,%d,%d) trans=%d placed>"
                             % (p.x, p.y, p.z, p.transformation))

    def test_disassembly_keeps_every_soma_assembly(self):
        with_moves = self.solve_all(threads=1)
        plain = self.solve_all(threads=1, disassemble=False)
        self.assertEqual([placements_key(s) for s in plain], [placements_key(s) for s in with_moves])
        for s in plain:
            self.assertFalse(s.has_disassembly)
            self.assertEqual((s.moves_text, s.total_moves, s.level), ("", 0, 0))
            self.assertEqual(s.solution_number, s.assembly_number)
            self.assertEqual(repr(s), "<Solution #%d pieces=7>" % s.solution_number)

    def test_keep_rotations(self):
        # Two unit cubes in a domino: the two assemblies are turned copies
        # of each other, and mirror copies too.
        cases = [(False, False, 1), (False, True, 1), (True, False, 2), (True, True, 2)]
        for keep_rotations, keep_mirror, count in cases:
            problem = make_problem(zarvix.Puzzle(), box(2, 1, 1), [([(0, 0, 0)], 1, 1), ([(0, 0, 0)], 1, 1)])
            with self.subTest(keep_rotations=keep_rotations, keep_mirror=keep_mirror):
                solutions = list(problem.solve(keep_rotations=keep_rotations, keep_mirror=keep_mirror, threads=1))
                self.assertEqual(len(solutions), count)
                self.assertEqual(len({placements_key(s) for s in solutions}), count)

    def test_reduce_and_flags_convert(self):
        _, problem = soma()
        solutions = list(problem.solve(None, True, 0, 0.0, threads=1))
        self.assertEqual(len(solutions), SOMA_SOLUTIONS)
        self.assertFalse(solutions[0].has_disassembly)
        with self.assertRaises(TypeError):
            problem.solve(threads=-1)

    def test_iterator_surface(self):
        _, problem = soma()
        iterator = problem.solve(threads=1)
        self.assertIs(iter(iterator), iterator)
        self.assertFalse(iterator.is_finished)
        self.assertTrue(repr(iterator).startswith("<SolutionIterator finished=False iterations="))
        self.assertEqual(sum(1 for _ in iterator), SOMA_SOLUTIONS)
        self.assertTrue(iterator.is_finished)
        final = iterator.iterations
        self.assertGreater(final, 0)
        self.assertEqual(repr(iterator), "<SolutionIterator finished=True iterations=%d>" % final)
        for _ in range(2):
            with self.assertRaises(StopIteration) as raised:
                next(iterator)
            self.assertEqual(str(raised.exception), "")
        self.assertEqual(iterator.iterations, final)


class OptionalPartsTest(unittest.TestCase):
    def test_parts_that_fit_nowhere_after_the_reduction(self):
        # Two dominoes fill the line; the two optional parts of each case end
        # up without a placement (the I-tromino once the reduction drops its
        # placements, which leave a single cell), and the reduction merges
        # their equal columns.
        domino = [(0, 0, 0), (1, 0, 0)]
        corner = [(0, 0, 0), (0, 1, 0), (1, 1, 0)]
        t_tetromino = [(0, 0, 0), (1, 0, 0), (2, 0, 0), (1, 1, 0)]
        i_tromino = [(0, 0, 0), (1, 0, 0), (2, 0, 0)]
        cases = {"corner and T": [corner, t_tetromino], "I-tromino and corner": [i_tromino, corner]}
        saved = os.environ.get("ZARVIX_NO_SIMD")
        try:
            for name, optional in cases.items():
                for linked in (False, True):
                    if linked:
                        os.environ["ZARVIX_NO_SIMD"] = "1"
                    else:
                        os.environ.pop("ZARVIX_NO_SIMD", None)
                    for reduce in (False, True):
                        for threads in (1, 4):
                            problem = make_problem(zarvix.Puzzle(), box(4, 1, 1),
                                                   [(domino, 0, 2)] + [(cells, 0, 1) for cells in optional])
                            with self.subTest(case=name, linked=linked, reduce=reduce, threads=threads):
                                solutions = list(problem.solve(disassemble=False, reduce=reduce, threads=threads))
                                self.assertEqual(len(solutions), 1)
                                self.assertEqual([p.is_placed for p in solutions[0].placements],
                                                 [True, True, False, False])
        finally:
            if saved is None:
                os.environ.pop("ZARVIX_NO_SIMD", None)
            else:
                os.environ["ZARVIX_NO_SIMD"] = saved


class DisassemblyTest(unittest.TestCase):
    def test_assembly_that_cannot_be_taken_apart_is_dropped(self):
        _, problem = linked_rings()
        plain = {placements_key(s): s.assembly_number for s in problem.solve(disassemble=False, threads=1)}
        linked = {key for key in plain if key[0][5] and key[1][5]}  # both rings placed
        self.assertEqual(len(linked), 1)
        solutions = list(problem.solve(threads=1))
        self.assertEqual({placements_key(s) for s in solutions}, set(plain) - linked)
        self.assertEqual([s.solution_number for s in solutions], list(range(1, len(plain))))
        for s in solutions:
            self.assertTrue(s.has_disassembly)
            self.assertEqual(s.assembly_number, plain[placements_key(s)])
        if plain[next(iter(linked))] < len(plain):
            self.assertGreater(solutions[-1].assembly_number, solutions[-1].solution_number)


    def test_level_and_moves_of_a_caged_domino(self):
        # The domino has to slide along the channel (one move) before it can
        # leave through the slot above (a second move).
        channel_and_slot = {(1, 1, 1), (2, 1, 1), (3, 1, 1), (1, 1, 2), (2, 1, 2)}
        cage = [c for c in box(5, 3, 3) if c not in channel_and_slot]
        result = [c for c in box(5, 3, 3) if c not in {(1, 1, 1), (1, 1, 2), (2, 1, 2)}]
        puzzle = zarvix.Puzzle()
        problem = make_problem(puzzle, result, [(cage, 1, 1), ([(0, 0, 0), (1, 0, 0)], 1, 1)])
        solutions = list(problem.solve())
        self.assertEqual(len(solutions), 1)
        s = solutions[0]
        self.assertEqual((s.level, s.total_moves, s.moves_text), (2, 2, "2"))
        self.assertEqual(repr(s), "<Solution #1 level=2 moves='2' pieces=2>")

    def test_grid_without_disassembly(self):
        puzzle = zarvix.Puzzle()
        make_problem(puzzle, [(0, 0, 0), (1, 1, 0)], [([(0, 0, 0)], 1, 1), ([(0, 0, 0)], 1, 1)])
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "spheres.zxpuzzle")
            puzzle.save(path)
            with gzip.open(path) as f:
                text = f.read().decode()
            with gzip.open(path, "wb") as f:  # the same cells on the sphere grid
                f.write(text.replace('<gridType type="0"/>', '<gridType type="2"/>').encode())
            spheres = zarvix.load(path)
        solutions = list(spheres.problem(0).solve(disassemble=True))
        self.assertGreater(len(solutions), 0)
        for s in solutions:
            self.assertFalse(s.has_disassembly)
            self.assertEqual(s.solution_number, s.assembly_number)
            self.assertEqual((s.moves_text, s.total_moves, s.level), ("", 0, 0))


class OwnCopyTest(unittest.TestCase):
    def test_edits_after_solve_do_not_reach_the_search(self):
        puzzle, problem = soma()
        iterator = problem.solve(threads=1)
        cube = puzzle.shape(0)
        for x, y, z in box(3, 3, 3):
            cube.set(x, y, z, 0)
        puzzle.add_shape(2, 2, 2, "added later")
        problem.set_piece_count(puzzle.num_shapes - 1, 1)
        self.assertEqual(len(list(iterator)), SOMA_SOLUTIONS)

    def test_solve_resets_the_original_hotspots(self):
        puzzle, problem = soma()
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "hotspot.zxpuzzle")
            puzzle.save(path)
            with gzip.open(path) as f:
                text = f.read().decode()
            marked = text.replace('name="V"', 'name="V" hx="1" hy="1"')
            self.assertNotEqual(marked, text)
            with gzip.open(path, "wb") as f:
                f.write(marked.encode())
            loaded = zarvix.load(path)
            loaded.save(path)
            with gzip.open(path) as f:
                self.assertIn('hx="1"', f.read().decode())
            iterator = loaded.problem(0).solve(threads=1)
            loaded.save(path)  # at once: the reset happens when solve is called
            with gzip.open(path) as f:
                self.assertNotIn('hx="1"', f.read().decode())
            self.assertEqual(len(list(iterator)), SOMA_SOLUTIONS)

    def test_concurrent_solves_of_one_puzzle(self):
        _, problem = soma()
        iterators = [problem.solve(threads=2) for _ in range(3)]
        counts = [0] * len(iterators)
        running = set(range(len(iterators)))
        while running:
            for i in list(running):
                try:
                    next(iterators[i])
                    counts[i] += 1
                except StopIteration:
                    running.discard(i)
        self.assertEqual(counts, [SOMA_SOLUTIONS] * len(iterators))

    def test_iterator_outlives_puzzle(self):
        _, problem = soma()
        iterator = problem.solve(threads=1)
        del problem
        gc.collect()
        self.assertEqual(len(list(iterator)), SOMA_SOLUTIONS)


class PlacementTest(unittest.TestCase):
    def test_unplaced_pieces(self):
        puzzle = zarvix.Puzzle()
        problem = make_problem(puzzle, box(2, 1, 1), [([(0, 0, 0)], 1, 3)])
        solutions = list(problem.solve(threads=1))
        self.assertEqual(len(solutions), 1)
        placements = solutions[0].placements
        self.assertEqual(len(placements), 3)
        self.assertEqual(sorted((p.x, p.y, p.z) for p in placements if p.is_placed), [(0, 0, 0), (1, 0, 0)])
        unplaced = [p for p in placements if not p.is_placed]
        self.assertEqual(len(unplaced), 1)
        p = unplaced[0]
        self.assertEqual((p.transformation, p.x, p.y, p.z), (255, 0, 0, 0))
        self.assertEqual(repr(p), "<Placement piece=%d pos=(0,0,0) trans=255 unplaced>" % p.piece_id)

    def test_placements_are_fresh_values(self):
        puzzle = zarvix.Puzzle()
        problem = make_problem(puzzle, [(0, 0, 0)], [([(0, 0, 0)], 1, 1)])
        solution = next(problem.solve(disassemble=False))
        first = solution.placements
        self.assertIsNot(first, solution.placements)
        first.clear()
        self.assertEqual(len(solution.placements), 1)
        self.assertEqual(placements_key(solution), ((0, 0, 0, 0, 0, True),))


class ErrorTest(unittest.TestCase):
    def test_matrix_error(self):
        # (result, pieces, text after "Matrix creation error in assembler: ")
        cases = [
            (box(2, 1, 1), [(box(3, 1, 1), 1, 1)], "Pieces contain too many units"),
            (box(3, 1, 1), [(box(2, 1, 1), 1, 1)], "Pieces contain too few units"),
            (box(2, 2, 1), [(box(4, 1, 1), 1, 1)], "A piece cannot be placed in the target shape"),
        ]
        for result, pieces, text in cases:
            problem = make_problem(zarvix.Puzzle(), result, pieces)
            iterator = problem.solve()
            with self.subTest(text=text):
                with self.assertRaises(RuntimeError) as raised:
                    next(iterator)
                self.assertEqual(str(raised.exception), "Matrix creation error in assembler: " + text)
                self.assertTrue(iterator.is_finished)
                self.assertEqual(iterator.iterations, 0)
                with self.assertRaises(StopIteration):
                    next(iterator)

    def test_failed_check_during_the_solve(self):
        puzzle = zarvix.Puzzle()
        problem = puzzle.add_problem("without result")
        iterator = problem.solve()
        with self.assertRaises(RuntimeError) as raised:
            next(iterator)
        self.assertEqual(str(raised.exception), "problem.resultValid()")  # the failed check's own text
        self.assertTrue(iterator.is_finished)
        self.assertEqual(repr(iterator), "<SolutionIterator finished=True iterations=0>")
        with self.assertRaises(StopIteration):
            next(iterator)

    def test_no_assembly(self):
        # every piece fits somewhere in the plus sign, but never both at once
        plus = [(1, 1, 0), (0, 1, 0), (2, 1, 0), (1, 0, 0), (1, 2, 0)]
        domino = [(0, 0, 0), (1, 0, 0)]
        corner = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]
        puzzle = zarvix.Puzzle()
        problem = make_problem(puzzle, plus, [(domino, 1, 1), (corner, 1, 1)])
        iterator = problem.solve()
        with self.assertRaises(StopIteration):
            next(iterator)
        self.assertTrue(iterator.is_finished)


class StopTest(unittest.TestCase):
    def setUp(self):
        self.threads_before = thread_count()

    def assert_no_thread_left(self):
        wait_until(lambda: thread_count() <= self.threads_before, 10.0)

    def test_stop_before_anything_is_queued(self):
        _, problem = endless()
        iterator = problem.solve(threads=2)
        iterator.stop()
        with self.assertRaises(StopIteration):
            next(iterator)
        self.assertFalse(iterator.is_finished)
        iterator.stop()  # a second stop returns at once
        self.assert_no_thread_left()

    def test_thread_count_of_the_search(self):
        # (threads argument, ZARVIX_THREADS, threads the solve runs on)
        cases = [(1, None, 1), (3, None, 3), (0, "2", 2), (2, "3", 2)]
        saved = os.environ.get("ZARVIX_THREADS")
        try:
            for threads, variable, running in cases:
                if variable is None:
                    os.environ.pop("ZARVIX_THREADS", None)
                else:
                    os.environ["ZARVIX_THREADS"] = variable
                _, problem = endless()
                iterator = problem.solve(threads=threads)
                with self.subTest(threads=threads, variable=variable):
                    wait_until(lambda: thread_count() >= self.threads_before + running, 10.0)
                    for _ in range(20):
                        self.assertEqual(thread_count(), self.threads_before + running)
                        time.sleep(0.01)
                iterator.stop()
                self.assert_no_thread_left()
        finally:
            if saved is None:
                os.environ.pop("ZARVIX_THREADS", None)
            else:
                os.environ["ZARVIX_THREADS"] = saved

    def test_stop_is_never_lost(self):
        # Stops at many moments of the worker's preparation, 15 us apart, so
        # that some land between its last own check and the start of the
        # search: none may leave the search running (stop would then wait
        # for the whole search).
        _, problem = endless()
        for attempt in range(400):
            iterator = problem.solve(threads=1)
            busy_wait(attempt * 0.000015)
            done = threading.Event()
            stopper = threading.Thread(target=lambda: (iterator.stop(), done.set()), daemon=True)
            stopper.start()
            self.assertTrue(done.wait(20.0), "stop did not return (attempt %d)" % attempt)
            with self.assertRaises(StopIteration):
                next(iterator)
        self.assert_no_thread_left()

    def test_stop_just_before_the_search_reaches_it(self):
        # The worker is held between its last own check of the stop and the
        # start of the search, and the stop comes in there: the search must
        # still end at once instead of running to its end.
        _, problem = short_no_tiling()
        whole = problem.solve(disassemble=False, threads=1)
        self.assertEqual(list(whole), [])
        os.environ["ZARVIX_TEST_SEARCH_DELAY_MS"] = "600"
        try:
            iterator = problem.solve(disassemble=False, threads=1)
            time.sleep(0.2)  # the worker is being held by now
            iterator.stop()
        finally:
            del os.environ["ZARVIX_TEST_SEARCH_DELAY_MS"]
        self.assertLess(iterator.iterations, whole.iterations // 2)
        self.assert_no_thread_left()

    def test_stop_with_full_queue_returns_queued_solutions(self):
        _, problem = soma()
        iterator = problem.solve(threads=1)
        wait_for_stall(iterator)
        iterator.stop()
        solutions = [next(iterator) for _ in range(4)]
        self.assertEqual([s.solution_number for s in solutions], [1, 2, 3, 4])
        with self.assertRaises(StopIteration):
            next(iterator)
        self.assertFalse(iterator.is_finished)

    def test_dropping_a_running_iterator_stops_it(self):
        _, problem = endless()
        iterator = problem.solve(threads=2)
        time.sleep(0.2)  # the search is running by now
        del iterator
        gc.collect()
        self.assert_no_thread_left()

    def test_signal_during_next(self):
        class Custom(Exception):
            pass

        def raise_custom(signum, frame):
            raise Custom("from the handler")

        # (signal, handler or None for the default, exception expected)
        cases = [(signal.SIGINT, None, KeyboardInterrupt), (signal.SIGUSR1, raise_custom, Custom)]
        for signum, handler, expected in cases:
            previous = signal.signal(signum, handler) if handler else None
            try:
                with self.subTest(expected=expected.__name__):
                    self.check_signal_during_next(signum, expected)
            finally:
                if handler:
                    signal.signal(signum, previous)

    def check_signal_during_next(self, signum, expected):
        _, problem = endless()
        iterator = problem.solve(threads=2)
        time.sleep(0.2)  # the search is running by now
        sent = []

        def interrupt():
            sent.append(time.monotonic())
            os.kill(os.getpid(), signum)

        timer = threading.Timer(0.2, interrupt)
        timer.start()
        try:
            with self.assertRaises(expected):
                next(iterator)
            arrived = time.monotonic()
        finally:
            timer.join()
        self.assertLess(arrived - sent[0], 0.3)
        with self.assertRaises(StopIteration):
            next(iterator)
        self.assertFalse(iterator.is_finished)
        self.assert_no_thread_left()

    def test_stop_joins_without_the_interpreter_lock(self):
        # Building the matrix of this problem takes a while and cannot be
        # interrupted, so stop has to wait for it.
        bent = [(0, 0, 0), (1, 0, 0), (2, 0, 0), (0, 1, 0), (0, 0, 1)]
        puzzle = zarvix.Puzzle()
        problem = make_problem(puzzle, box(30, 30, 30), [(bent, 0, 30 ** 3 // 5)])
        ticks = []
        running = threading.Event()
        running.set()

        def count():
            while running.is_set():
                ticks.append(time.monotonic())
                time.sleep(0.001)

        counter = threading.Thread(target=count)
        counter.start()
        try:
            iterator = problem.solve(threads=1)
            time.sleep(0.02)  # the worker is building the matrix by now
            started = time.monotonic()
            iterator.stop()
            ended = time.monotonic()
        finally:
            running.clear()
            counter.join()
        self.assertGreaterEqual(len([t for t in ticks if started < t < ended]), 5)
        self.assert_no_thread_left()

    def test_waiting_consumer_and_stop_let_other_threads_run(self):
        _, problem = endless()
        iterator = problem.solve(threads=1)
        ticks = []
        running = threading.Event()
        running.set()

        def count():
            while running.is_set():
                ticks.append(1)
                time.sleep(0.001)

        counter = threading.Thread(target=count)
        counter.start()
        stopper = threading.Timer(0.3, iterator.stop)
        stopper.start()
        try:
            before = len(ticks)
            with self.assertRaises(StopIteration):
                next(iterator)  # waits, without the interpreter lock, until the stop
            self.assertGreater(len(ticks) - before, 10)
        finally:
            stopper.join()
            running.clear()
            counter.join()
        self.assert_no_thread_left()


if __name__ == "__main__":
    unittest.main()
