"""What the end-to-end suites of every system share: the harness and the
case tables."""
