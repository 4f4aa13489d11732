#!/usr/bin/env python3
"""Checks that every folder under src/ includes only what its floor may, and
that the tests keep to the floor they test.

The floors, bottom to top: each line names a folder and what it may include
besides itself. An entry is a folder, or one file (a path ending in .h) when
a floor may use that one header of a folder and nothing else there. Folders
on the same line of the tree (the actions) do not include each other.

tests/<floor>/ tests that floor: it may include what the floor may, the
test support in tests/support/ and its own helpers (the headers beside it),
but no other test folder's helpers. tests/support/ and tests/e2e/, the
tests of the whole, may include every floor.

    check_layers.py [ROOT]    ROOT: the checkout (default: the one holding this script)

A folder may keep headers to itself: of a folder named in PUBLIC, the
folders above include only the headers listed there.

Prints one line per forbidden include (file, line, include) and fails.
"""
import pathlib
import re
import sys

ALLOWED = {
    "platform":     [],
    "keyed_file":   [],
    "records":      [],
    "memlet_store": ["platform", "keyed_file", "records"],
    "ui":           ["platform", "keyed_file", "records", "memlet_store"],
    "memlet_file":  ["platform", "keyed_file", "records", "memlet_store", "ui"],
    "entry":        ["platform", "keyed_file", "records", "memlet_store", "ui", "memlet_file"],
    "memlets":      ["platform", "keyed_file", "records", "memlet_store", "ui", "memlet_file", "entry"],
    "listing":      ["platform", "keyed_file", "records", "memlet_store", "ui", "memlet_file", "entry"],
    "purge":        ["platform", "keyed_file", "records", "memlet_store", "ui", "memlet_file", "entry"],
    "app":          ["platform", "keyed_file", "records", "memlet_store", "ui", "memlet_file", "entry",
                     "memlets", "listing", "purge"],
    "tool":         ["keyed_file", "records", "memlet_store", "platform/cp437.h", "platform/clock.h",
                     "platform/system_clock.h", "platform/local_zone.h"],
}

# Test folders that are no floor's own and may include every floor.
TESTS_OF_THE_WHOLE = ["support", "e2e"]

# The headers a user of the folder includes; its other headers are its
# insides (for keyed_file/: the log's format, the index, the arena, the
# loader, the CRC).
PUBLIC = {
    "keyed_file": ["keyed_file/keyed_file.h", "keyed_file/file_layer.h", "keyed_file/file_status.h",
                   "keyed_file/file_error.h", "keyed_file/file_path.h"],
}


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def is_inside(folder, target):
    """Whether target is a header that its own folder keeps from `folder`."""
    owner = target.split("/")[0]
    return owner != folder and owner in PUBLIC and target not in PUBLIC[owner]


def allowed(folder, target):
    if target.split("/")[0] == folder:
        return True
    if is_inside(folder, target):
        return False
    for entry in ALLOWED[folder]:
        if target == entry or target.startswith(entry + "/") and not entry.endswith(".h"):
            return True
    return False


def includes(path):
    """(line number, included name) of each quoted include of a file."""
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        m = INCLUDE.match(line)
        if m:
            yield number, m.group(1)


def sources(top):
    return [p for p in sorted(top.rglob("*")) if p.suffix in (".h", ".cpp") and p.is_file()]


def folder_of(rel):
    return rel.parts[0] if len(rel.parts) > 1 else ""


def src_faults(src):
    faults = []
    for path in sources(src):
        rel = path.relative_to(src)
        folder = folder_of(rel)
        if folder not in ALLOWED:
            faults.append(f"src/{rel}: folder '{folder or '.'}' has no floor in scripts/check_layers.py")
            continue
        for number, target in includes(path):
            if not allowed(folder, target):
                why = (f"which {target.split('/')[0]}/ keeps to itself" if is_inside(folder, target)
                       else f"which {folder}/ may not")
                faults.append(f"src/{rel}:{number}: includes \"{target}\", {why}")
    return faults


def test_include_allowed(tests, path, folder, target):
    if "/" not in target:
        return (path.parent / target).is_file()  # a helper beside the test
    first = target.split("/")[0]
    if first == "support":
        return True
    if (tests / target).is_file():
        return first == folder  # the folder's own helper, not another's
    return folder in TESTS_OF_THE_WHOLE or allowed(folder, target)


def test_faults(tests):
    faults = []
    for path in sources(tests):
        rel = path.relative_to(tests)
        folder = folder_of(rel)
        if folder not in ALLOWED and folder not in TESTS_OF_THE_WHOLE:
            faults.append(f"tests/{rel}: test folder '{folder or '.'}' tests no floor of scripts/check_layers.py")
            continue
        for number, target in includes(path):
            if not test_include_allowed(tests, path, folder, target):
                faults.append(f"tests/{rel}:{number}: includes \"{target}\", which tests/{folder}/ may not")
    return faults


def main(argv):
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    faults = src_faults(root / "src") + test_faults(root / "tests")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the layering")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
