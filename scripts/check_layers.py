#!/usr/bin/env python3
"""Checks that every folder under src/ includes only what its floor may.

The floors, bottom to top: each line names a folder and what it may include
besides itself. An entry is a folder, or one file (a path ending in .h) when
a floor may use that one header of a folder and nothing else there. Folders
on the same line of the tree (the actions) do not include each other.

Prints one line per forbidden include (file, line, include) and fails.
"""
import pathlib
import re
import sys

ALLOWED = {
    "platform":    [],
    "keyed_file":  [],
    "records":     [],
    "ui":          ["platform", "keyed_file", "records"],
    "memlet_file": ["platform", "keyed_file", "records", "ui"],
    "entry":       ["platform", "keyed_file", "records", "ui", "memlet_file"],
    "memlets":     ["platform", "keyed_file", "records", "ui", "memlet_file", "entry"],
    "listing":     ["platform", "keyed_file", "records", "ui", "memlet_file", "entry"],
    "purge":       ["platform", "keyed_file", "records", "ui", "memlet_file", "entry"],
    "app":         ["platform", "keyed_file", "records", "ui", "memlet_file", "entry",
                    "memlets", "listing", "purge"],
    "tool":        ["keyed_file", "records", "platform/cp437.h", "platform/clock.h",
                    "platform/system_clock.h", "platform/local_zone.h"],
}


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def allowed(folder, target):
    if target.split("/")[0] == folder:
        return True
    for entry in ALLOWED[folder]:
        if target == entry or target.startswith(entry + "/") and not entry.endswith(".h"):
            return True
    return False


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    src = root / "src"
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(src)
        folder = rel.parts[0] if len(rel.parts) > 1 else ""
        if folder not in ALLOWED:
            faults.append(f"src/{rel}: folder '{folder or '.'}' has no floor in scripts/check_layers.py")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if m and not allowed(folder, m.group(1)):
                faults.append(f"src/{rel}:{number}: includes \"{m.group(1)}\", which {folder}/ may not")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the layering")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
