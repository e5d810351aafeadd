"""A resized terminal: the screen drawn again at the new size, as a fresh run
at that size shows it, and a line longer than the window kept around its
cursor."""

import unittest

from common import cases
from linux import harness as lx


class Resize(cases.ResizeChecks, lx.ProgramTest):
    pass


if __name__ == "__main__":
    unittest.main()
