#!/usr/bin/env python3
"""scripts/check_layers.py on small trees made for each case: it accepts the
includes the floors allow and refuses, naming the file and line, one that
runs up a floor, in src/ and in tests/.

    check_layers_test.py
"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check_layers.py"

# A legal tree: every file and the headers it includes.
LEGAL = {
    "src/platform/console.h": [],
    "src/records/field.h": [],
    "src/ui/terminal.h": ["platform/console.h", "records/field.h"],
    "src/ui/terminal.cpp": ["ui/terminal.h"],
    "src/listing/report.h": ["ui/terminal.h"],
    "src/app/main.cpp": ["listing/report.h"],
    "tests/support/fakes.h": ["app/run_state.h", "platform/console.h"],
    "tests/ui/screen_text.h": ["platform/console.h"],
    "tests/ui/terminal_test.cpp": ["ui/terminal.h", "records/field.h", "support/fakes.h", "screen_text.h"],
    "tests/listing/listing_fixture.h": ["listing/report.h"],
    "tests/listing/report_test.cpp": ["listing/listing_fixture.h", "ui/terminal.h"],
    "tests/e2e/program_test.cpp": ["app/main_screen.h", "listing/report.h", "support/fakes.h"],
}


def make_tree(root, files):
    for name, targets in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("#pragma once\n#include <string>\n" + "".join(f'#include "{t}"\n' for t in targets))


def check(files):
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        make_tree(root, files)
        done = subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckLayers(unittest.TestCase):
    def test_accepts_what_the_floors_allow(self):
        code, out = check(LEGAL)
        self.assertEqual((code, out), (0, ""))

    def test_refuses_an_include_that_runs_up(self):
        # Each case adds one file, or one include to a file, to the legal tree.
        cases = [
            ("src/platform/console.h", "ui/terminal.h",
             'src/platform/console.h:3: includes "ui/terminal.h", which platform/ may not'),
            ("tests/records/field_test.cpp", "listing/report.h",
             'tests/records/field_test.cpp:3: includes "listing/report.h", which tests/records/ may not'),
            ("tests/ui/terminal_test.cpp", "app/main_screen.h",
             'tests/ui/terminal_test.cpp:7: includes "app/main_screen.h", which tests/ui/ may not'),
            # Another test folder's helper, though its floor lies below.
            ("tests/app/start_up_test.cpp", "ui/screen_text.h",
             'tests/app/start_up_test.cpp:3: includes "ui/screen_text.h", which tests/app/ may not'),
            # A helper beside the test that is not there.
            ("tests/ui/help_test.cpp", "fixture.h",
             'tests/ui/help_test.cpp:3: includes "fixture.h", which tests/ui/ may not'),
        ]
        for name, target, fault in cases:
            with self.subTest(name=name, target=target):
                files = dict(LEGAL)
                files[name] = files.get(name, []) + [target]
                code, out = check(files)
                self.assertEqual(code, 1, out)
                self.assertEqual(out.splitlines(), [fault, "1 include(s) break the layering"])

    def test_a_test_folder_must_test_a_floor(self):
        files = dict(LEGAL)
        files["tests/misc/odd_test.cpp"] = ["ui/terminal.h"]
        code, out = check(files)
        self.assertEqual(code, 1)
        self.assertIn("tests/misc/odd_test.cpp: test folder 'misc' tests no floor", out)


if __name__ == "__main__":
    unittest.main()
