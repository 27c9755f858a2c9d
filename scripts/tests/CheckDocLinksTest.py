#!/usr/bin/env python3
"""The link check's own cases: the anchors it derives from headings, and the links it passes
and refuses in a small tree of README.md and docs/ made for each case."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import CheckDocLinks  # noqa: E402

OTHER_DOC = """# Other

## Second part

## Part

## Part

## Справка: «Опыт по шагам»

```
## Not a heading
```

[back](../README.md#local-heading)
"""


class Slugs(unittest.TestCase):
    CASES = [
        ("Using the window", "using-the-window"),
        ("The report's command", "the-reports-command"),
        ("The experiments' data, for a spreadsheet or R", "the-experiments-data-for-a-spreadsheet-or-r"),
        ("Without the window: the batch mode", "without-the-window-the-batch-mode"),
        ("Справка: «Опыт по шагам»", "справка-опыт-по-шагам"),
        ("`scripts/test` and CTest", "scriptstest-and-ctest"),
        ("Files — named at start", "files--named-at-start"),
        ("10^7 × plain", "107--plain"),
        ("snake_case and [a link](x.md)", "snake_case-and-a-link"),
        ("Ёлка Ё", "ёлка-ё"),
    ]

    def test_slug(self):
        for heading, expected in self.CASES:
            with self.subTest(heading=heading):
                self.assertEqual(CheckDocLinks.slug(heading), expected)


class Links(unittest.TestCase):
    # (a line of README.md, whether the check must refuse it)
    CASES = [
        ("[a](docs/other.md)", False),
        ("[a](docs/none.md)", True),
        ("![x](docs/x.png)", False),
        ("![x](docs/y.png)", True),
        ("[![x](docs/x.png)](docs/other.md)", False),
        ("[![x](docs/y.png)](docs/other.md)", True),
        ("[s](docs/other.md#second-part)", False),
        ("[s](docs/other.md#second)", True),
        ("[s](#local-heading)", False),
        ("[s](#local)", True),
        ("[d](docs/other.md#part-1)", False),
        ("[d](docs/other.md#part-2)", True),
        ("[r](docs/other.md#справка-опыт-по-шагам)", False),
        ("[r](docs/other.md#%D1%81%D0%BF%D1%80%D0%B0%D0%B2%D0%BA%D0%B0-%D0%BE%D0%BF%D1%8B%D1%82-%D0%BF%D0%BE-%D1%88%D0%B0%D0%B3%D0%B0%D0%BC)", False),
        ("[r](docs/other.md#справка)", True),
        ("[n](docs/other.md#not-a-heading)", True),
        ("[x](docs/x.png#top)", True),
        ("[f](docs/)", False),
        ("see `[c](docs/none.md)` typed", False),
        ("[w](https://example.org/none.md)", False),
        ("[p](docs/pending.md)", False),
        ("[p](docs/pending.md#anything)", False),
        ("text [a](docs/other.md) then [b](docs/none.md)", True),
    ]

    def tree(self, folder, readme_line):
        root = pathlib.Path(folder)
        (root / "docs").mkdir()
        (root / "docs" / "other.md").write_text(OTHER_DOC, encoding="utf-8")
        (root / "docs" / "x.png").write_bytes(b"\x89PNG")
        (root / "README.md").write_text(
            f"# Title\n\n## Local heading\n\n{readme_line}\n\n    [code](docs/none.md)\n",
            encoding="utf-8")
        return root

    def test_link(self):
        for line, refused in self.CASES:
            with self.subTest(line=line), tempfile.TemporaryDirectory() as folder:
                root = self.tree(folder, line)
                faults = CheckDocLinks.broken_links(root / "README.md", root, {"docs/pending.md"})
                self.assertEqual(bool(faults), refused, faults)
                if refused:
                    self.assertEqual([number for number, _ in faults], [5])
                # A link back from a file under docs/ resolves from that file's folder.
                self.assertEqual(
                    CheckDocLinks.broken_links(root / "docs" / "other.md", root, set()), [])

    def test_a_missing_file_allowed_is_checked_once_it_is_there(self):
        with tempfile.TemporaryDirectory() as folder:
            root = self.tree(folder, "[p](docs/pending.md#its-heading)")
            allowed = {"docs/pending.md"}
            self.assertEqual(CheckDocLinks.broken_links(root / "README.md", root, allowed), [])
            (root / "docs" / "pending.md").write_text("# Another heading\n", encoding="utf-8")
            self.assertEqual(len(CheckDocLinks.broken_links(root / "README.md", root, allowed)), 1)
            (root / "docs" / "pending.md").write_text("# Its heading\n", encoding="utf-8")
            self.assertEqual(CheckDocLinks.broken_links(root / "README.md", root, allowed), [])


class Command(unittest.TestCase):
    def run_check(self, root, *options):
        return subprocess.run(
            [sys.executable, str(pathlib.Path(CheckDocLinks.__file__)), str(root), *options],
            capture_output=True, text=True, timeout=30)

    def test_names_each_broken_link_of_every_file_and_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "docs").mkdir()
            (root / "README.md").write_text("[a](docs/a.md)\n[p](docs/pending.md)\n")
            (root / "docs" / "a.md").write_text("# A\n\n[b](b.md)\n")
            result = self.run_check(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn("README.md:2: docs/pending.md: no such file", result.stderr)
            self.assertIn("docs/a.md:3: b.md: no such file", result.stderr)
            self.assertNotIn("README.md:1", result.stderr)
            result = self.run_check(root, "--may-be-missing", "docs/pending.md")
            self.assertEqual(result.returncode, 1)
            self.assertNotIn("README.md", result.stderr)
            (root / "docs" / "b.md").write_text("# B\n")
            result = self.run_check(root, "--may-be-missing", "docs/pending.md")
            self.assertEqual(result.returncode, 0, result.stderr)

    def test_fails_on_a_folder_without_documents(self):
        with tempfile.TemporaryDirectory() as folder:
            self.assertEqual(self.run_check(folder).returncode, 1)


if __name__ == "__main__":
    unittest.main()
