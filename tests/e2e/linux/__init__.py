"""The end-to-end tests of the Linux program."""
