"""The end-to-end tests of the Windows program, under Wine."""
