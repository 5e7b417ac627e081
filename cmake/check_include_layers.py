#!/usr/bin/env python3
"""Checks that every library folder includes only itself and the layers below it.

Every library exports the project root as its include path, so the compiler would accept any
project header anywhere; this check is what keeps the layers running one way. It reads the
#include lines of each .h and .cpp file in the folders of LAYERS and fails, naming the file and
line, on a project header from a folder that is not allowed, on a Qt header in a folder that
links no Qt, and on a source folder that has no entry in the table.

usage: check_include_layers.py [PROJECT_ROOT]
"""

import pathlib
import re
import sys

# Folder -> the folders its files may include (besides its own). A folder links exactly these.
LAYERS = {
    "swf/format": [],
    "swf/player": ["swf/format"],
    "swf/sound": ["swf/format", "swf/player"],
    "swf/script": ["swf/format", "swf/player"],
    "swf/loading": ["swf/format", "swf/player", "swf/script"],
    "swf/video": ["swf/format", "swf/player", "swf/sound", "swf/script", "swf/loading"],
    "swf/render": ["swf/format", "swf/player", "swf/video"],
    "host": [],
    "control": ["host", "swf/format", "swf/player", "swf/loading", "swf/sound", "swf/script",
                "swf/video", "swf/render"],
    "resources": [],
    "resources/icon_writer": ["resources"],
    "movie": ["control", "host", "resources"],
    "dialogs": ["movie", "control", "host", "resources"],
    "app": ["dialogs", "movie", "control", "host", "resources"],
    "tools/render": ["swf/format", "swf/player", "swf/sound", "swf/script", "swf/loading",
                     "swf/video", "swf/render", "host", "control"],
}

# Folders whose libraries link no Qt.
NO_QT = {"swf/format", "swf/player", "swf/loading", "swf/script", "swf/sound"}

# Folders that are not layers: tests, benchmarks, fuzzers and generators may include anything.
UNCHECKED_TOPS = {"tests", "bench", "fuzz", "examples", "build", "cmake"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(root, path):
    return path.parent.relative_to(root).as_posix()


def owning_layer(root, header):
    """The layer folder a root-relative include like "swf/player/player.h" belongs to."""
    parent = pathlib.PurePosixPath(header).parent.as_posix()
    while parent not in ("", "."):
        if parent in LAYERS:
            return parent
        if (root / parent).is_dir() and parent.split("/")[0] not in UNCHECKED_TOPS:
            return parent  # a folder the table does not know
        parent = pathlib.PurePosixPath(parent).parent.as_posix()
    return None


def check_file(root, path, layer):
    problems = []
    allowed = set(LAYERS[layer]) | {layer}
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        kind, name = match.groups()
        where = f"{path.relative_to(root).as_posix()}:{number}"
        if kind == "<":
            if layer in NO_QT and re.match(r"Q[A-Za-z]", name):
                problems.append(f"{where}: {layer} links no Qt but includes <{name}>")
            continue
        if "/" not in name:
            if not (path.parent / name).exists():
                problems.append(f'{where}: "{name}" is not a header of {layer}')
            continue
        target = owning_layer(root, name)
        if target is None:
            problems.append(f'{where}: "{name}" is not a project header {layer} may use')
        elif target not in allowed:
            problems.append(f'{where}: {layer} may not include "{name}" ({target} is not '
                            f"below it)")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    problems = []
    checked = 0
    tops = [d for d in sorted(root.iterdir()) if d.is_dir() and d.name not in UNCHECKED_TOPS
            and not d.name.startswith((".", "build"))]
    sources = [p for top in tops for p in sorted(top.rglob("*"))
               if p.suffix in (".h", ".cpp") and p.is_file()]
    sources += [p for p in sorted(root.glob("*")) if p.suffix in (".h", ".cpp") and p.is_file()]
    for path in sources:
        relative = path.relative_to(root).as_posix()
        layer = folder_of(root, path)
        if layer not in LAYERS:
            problems.append(f"{relative}: folder {layer} has no entry in the layer table of "
                            f"cmake/check_include_layers.py")
            continue
        checked += 1
        problems.extend(check_file(root, path, layer))
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the layers")
        return 1
    print(f"{checked} files include only their own layer and the layers below it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
