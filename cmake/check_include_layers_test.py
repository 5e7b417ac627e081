#!/usr/bin/env python3
"""Shows that check_include_layers.py catches wrong includes: each case plants one bad line in
a fresh copy of the project's library folders and expects the check to fail naming it; the
untouched copy must pass.

usage: check_include_layers_test.py PROJECT_ROOT
"""

import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(sys.argv[1]).resolve()
CHECK = pathlib.Path(__file__).resolve().parent / "check_include_layers.py"
FOLDERS = ["swf", "host", "control", "resources", "movie", "dialogs", "app", "tools"]

# (file to plant in, line planted, text the report must contain)
CASES = [
    ("swf/player/player.h", '#include "swf/render/renderer.h"',
     'swf/player may not include "swf/render/renderer.h"'),
    ("swf/format/reader.h", '#include "swf/player/player.h"',
     'swf/format may not include "swf/player/player.h"'),
    ("host/form.h", '#include "control/flash_control.h"',
     'host may not include "control/flash_control.h"'),
    ("control/flash_control.cpp", '#include "movie/player.h"',
     'control may not include "movie/player.h"'),
    ("swf/format/reader.h", "#include <QString>", "swf/format links no Qt but includes <QString>"),
    ("swf/player/player.cpp", "#include <QtCore/QList>",
     "swf/player links no Qt but includes <QtCore/QList>"),
    ("control/movie_file.cpp", '#include "tests/support/swf_writer.h"',
     '"tests/support/swf_writer.h" is not a project header control may use'),
    ("host/runtime.cpp", '#include "qt_print.h"', '"qt_print.h" is not a header of host'),
    ("swf/overlay/overlay.h", "#pragma once", "folder swf/overlay has no entry in the layer table"),
]


def run_check(tree):
    result = subprocess.run([sys.executable, str(CHECK), str(tree)], capture_output=True,
                            text=True)
    return result.returncode, result.stdout + result.stderr


def fresh_copy(base):
    tree = pathlib.Path(base) / "tree"
    if tree.exists():
        shutil.rmtree(tree)
    for folder in FOLDERS:
        if (ROOT / folder).is_dir():
            shutil.copytree(ROOT / folder, tree / folder)
    return tree


def main():
    failures = []
    with tempfile.TemporaryDirectory() as base:
        code, report = run_check(fresh_copy(base))
        if code != 0:
            failures.append(f"the untouched copy fails:\n{report}")
        for path, line, expected in CASES:
            tree = fresh_copy(base)
            target = tree / path
            target.parent.mkdir(parents=True, exist_ok=True)
            before = target.read_text() if target.exists() else ""
            target.write_text(before + line + "\n")
            code, report = run_check(tree)
            if code == 0 or expected not in report:
                failures.append(f"{line} in {path}: expected a failure naming '{expected}', got "
                                f"exit {code}:\n{report}")
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print(f"the check passes the project and catches all {len(CASES)} planted includes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
