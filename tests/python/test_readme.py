"""The README's example commands and program, run as the README writes them."""

import os
import subprocess
import unittest

import zarvix

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
README = os.path.join(ROOT, "README.md")
# The tree the README's commands address, the one build.sh makes.
README_BUILD = os.path.join(ROOT, "build", "release")
# A shell of a user whose default interpreter is not the one the build found.
FRESH_ENV = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": os.environ.get("HOME", "/"), "LANG": "C.UTF-8"}


def code_blocks(text):
    """The indented code blocks of a Markdown text, as lists of lines."""
    blocks, current, previous = [], None, ""
    for line in text.splitlines():
        if current is None and line.startswith("    ") and not previous.strip():
            current = []
        if current is not None:
            if line.startswith("    ") or not line.strip():
                current.append(line[4:])
                continue
            blocks.append(current)
            current = None
        previous = line
    if current is not None:
        blocks.append(current)
    return [[line for line in block if line.strip()] for block in blocks]


def readme_examples():
    """(shell commands, Python programs) of the README; the set-up scripts
    (./build.sh, ./test.sh) are left out, since the tests run inside them."""
    with open(README, encoding="utf-8") as f:
        blocks = code_blocks(f.read())
    programs = ["\n".join(block) + "\n" for block in blocks if block[0].startswith("import ")]
    commands = [line for block in blocks if not block[0].startswith("import ")
                for line in block if not line.startswith("./")]
    return commands, programs


@unittest.skipUnless(os.path.dirname(zarvix.__file__) == os.path.join(README_BUILD, "src", "module"),
                     "the README's commands address build/release, not this build tree")
class ReadmeTest(unittest.TestCase):
    def run_as_user(self, args, **kwargs):
        return subprocess.run(args, cwd=ROOT, env=FRESH_ENV, capture_output=True, text=True, timeout=120,
                              **kwargs)

    def check(self, result):
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("Traceback", result.stderr)
        self.assertIn("solution", result.stdout.lower())

    def test_commands(self):
        commands, _ = readme_examples()
        self.assertTrue(commands)
        for command in commands:
            with self.subTest(command=command):
                self.check(self.run_as_user(["sh", "-c", command]))

    def test_programs(self):
        _, programs = readme_examples()
        self.assertTrue(programs)
        launcher = os.path.join(README_BUILD, "zarvix-python")
        for program in programs:
            with self.subTest(program=program.splitlines()[0]):
                self.check(self.run_as_user([launcher, "-"], input=program))


if __name__ == "__main__":
    unittest.main()
