# SPDX-License-Identifier: GPL-3.0-or-later
"""The command line of the log generators: -h or --help shows the usage, and a word that starts
with "-" and is no option of the generator is refused rather than taken for the output file
(a generator once wrote its log to a file named "--help")."""

import os
import sys


def arguments(usage, options=(), needed=0):
    """The generator's arguments, options included, after the checks; needed is the number of
    arguments without which it cannot run (its output file, say)."""
    args = sys.argv[1:]
    if "-h" in args or "--help" in args:
        print(usage.strip())
        sys.exit(0)
    for a in args:
        if a.startswith("-") and a not in options:
            sys.exit("%s: no option %s\n%s" % (os.path.basename(sys.argv[0]), a, usage.strip()))
    if len([a for a in args if a not in options]) < needed:
        sys.exit(usage.strip())
    return args
