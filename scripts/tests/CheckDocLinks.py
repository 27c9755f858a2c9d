#!/usr/bin/env python3
"""Checks the links of the project's Markdown: README.md and every docs/*.md.

Every relative link and image must name a file or folder that exists, and every #anchor,
in the same file or another Markdown file, a heading there, slugged as GitHub slugs it: so
that a section moved from one file to another cannot leave a reader at a dead link.

    CheckDocLinks.py ROOT [--may-be-missing PATH]...

PATH (relative to ROOT) is a file that another line of work adds later: a link to it is
accepted while it is missing, and checked, anchors and all, once it is there.
Prints each broken link as FILE:LINE: reason and exits with 1 where there is one.
"""

import argparse
import pathlib
import re
import sys
import unicodedata
import urllib.parse

FENCE = re.compile(r"^ {0,3}(```|~~~)")
HEADING = re.compile(r"^ {0,3}(#{1,6})[ \t]+(.*?)[ \t]*#*[ \t]*$")
# The target of [text](target) and of ![alt](target), found by its "](" so that an image
# inside a link's text is found as well as the link.
LINK = re.compile(r"\]\(\s*<?([^()\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
INLINE_CODE = re.compile(r"(`+)(?:(?!\1).)+?\1")


def slug(heading_text):
    """The anchor GitHub gives a heading: its text as shown, lowercase, every character but
    letters, marks, digits, '_', '-' and spaces dropped, each space a '-'."""
    text = INLINE_CODE.sub(lambda m: m.group(0).strip("`"), heading_text)
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)  # a link shows its text
    text = re.sub(r"<[^>]+>", "", text)  # and HTML tags nothing
    text = text.lower()
    kept = []
    for ch in text:
        category = unicodedata.category(ch)
        if ch in " -_" or category[0] in "LM" or category in ("Nd", "Nl", "Pc"):
            kept.append(ch)
    return "".join(kept).replace(" ", "-")


def prose_lines(text):
    """(line number, line) of the lines outside code blocks, inline code blanked out, so
    that a command or an example in code is never read as a link or a heading."""
    in_fence = False
    previous_blank = True
    in_indented = False
    for number, line in enumerate(text.split("\n"), start=1):
        if FENCE.match(line):
            in_fence = not in_fence
            previous_blank = False
            continue
        if in_fence:
            continue
        blank = line.strip() == ""
        # An indented code block starts after a blank line and goes on until a line that is
        # neither blank nor indented; a list item's continuation is indented less than four.
        if line.startswith("    ") and (previous_blank or in_indented) and not blank:
            in_indented = True
            previous_blank = False
            continue
        if not blank:
            in_indented = False
        previous_blank = blank
        yield number, INLINE_CODE.sub(lambda m: " " * len(m.group(0)), line)


def anchors(path):
    """The anchors of a Markdown file's headings, a repeated heading's with -1, -2, ...
    as GitHub numbers them."""
    seen = {}
    result = set()
    for _, line in prose_lines(path.read_text(encoding="utf-8")):
        match = HEADING.match(line)
        if not match:
            continue
        base = slug(match.group(2))
        name = base
        if base in seen:
            seen[base] += 1
            name = f"{base}-{seen[base]}"
        else:
            seen[base] = 0
        result.add(name)
    return result


def broken_links(path, root, may_be_missing):
    """(line number, reason) for each link of the file at path that does not resolve."""
    faults = []
    for number, line in prose_lines(path.read_text(encoding="utf-8")):
        for match in LINK.finditer(line):
            target = match.group(1)
            if re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", target):
                continue  # https:, mailto: and the like: not the tree's to check
            file_part, _, anchor = target.partition("#")
            file_part = urllib.parse.unquote(file_part)
            anchor = urllib.parse.unquote(anchor)
            linked = (path.parent / file_part).resolve() if file_part else path.resolve()
            if not linked.exists():
                try:
                    relative = linked.relative_to(root.resolve()).as_posix()
                except ValueError:
                    relative = None
                if relative not in may_be_missing:
                    faults.append((number, f"{target}: no such file"))
                continue
            if not anchor:
                continue
            if linked.is_dir() or linked.suffix.lower() != ".md":
                faults.append((number, f"{target}: an anchor into what is not Markdown"))
                continue
            if anchor not in anchors(linked):
                faults.append((number, f"{target}: no heading with the anchor #{anchor}"))
    return faults


def documents(root):
    files = [root / "README.md"] if (root / "README.md").exists() else []
    return files + sorted((root / "docs").glob("*.md"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root", type=pathlib.Path)
    parser.add_argument("--may-be-missing", action="append", default=[])
    arguments = parser.parse_args()
    root = arguments.root
    files = documents(root)
    if not files:
        print(f"{root}: no README.md and no docs/*.md", file=sys.stderr)
        return 1
    failed = False
    for path in files:
        for number, reason in broken_links(path, root, set(arguments.may_be_missing)):
            print(f"{path.relative_to(root)}:{number}: {reason}", file=sys.stderr)
            failed = True
    if not failed:
        print(f"{len(files)} files, every link resolves")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
