"""Tests of the back-office simulator; each module starts its own process."""
