#!/usr/bin/env python3
"""Writes the installed-files manifest rows of an installation folder.

Each row is {entry_number, L"relative/path", "sha256"} for a C++ array
initializer. Anything the launcher could not check on Windows is a build error.
"""

import argparse
import hashlib
import os
import re
import stat
import sys

from generated_files import write_if_changed

FIRST_ENTRY_NUMBER = 100
SHA256_HEX = re.compile(r"[0-9a-f]{64}")
# Printable ASCII that needs no escape in a C++ literal and is legal in a Windows name.
NAME_CHARACTERS = re.compile(r"[ !#-)+-.0-9;=@-\[\]-{}~]+")
RESERVED_NAMES = {"con", "prn", "aux", "nul"} | {f"{d}{n}" for d in ("com", "lpt") for n in range(1, 10)}


class ManifestError(Exception):
    pass


def element_problem(element):
    if element in ("", ".", ".."):
        return "an empty, '.' or '..' element"
    if not element.isascii():
        return "a non-ASCII character"
    if not NAME_CHARACTERS.fullmatch(element):
        bad = sorted({c for c in element if not NAME_CHARACTERS.fullmatch(c)})
        return "the character(s) " + " ".join(repr(c) for c in bad)
    if element[-1] in ". ":
        return "a name ending in '.' or ' '"
    if element.split(".")[0].rstrip().lower() in RESERVED_NAMES:
        return "a reserved device name"
    return None


def path_problem(path):
    if not path:
        return "an empty path"
    if "\\" in path:
        return "a backslash"
    if path.startswith("/"):
        return "a leading separator"
    if re.match(r"[A-Za-z]:", path):
        return "a drive"
    for element in path.split("/"):
        problem = element_problem(element)
        if problem:
            return problem
    return None


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as source:
        while chunk := source.read(1 << 20):
            digest.update(chunk)
    return digest.hexdigest()


def walk(root, excluded):
    """Returns (entry_number, relative_path, absolute_path) of every file.

    Folders and files are numbered in one depth-first walk over
    case-insensitively sorted names; excluded top-level files take no number.
    """
    files = []
    seen = {}  # case-folded path -> path, over every item met
    number = FIRST_ENTRY_NUMBER

    def visit(folder, prefix):
        nonlocal number
        try:
            with os.scandir(folder) as listing:
                entries = sorted(listing, key=lambda entry: (entry.name.lower(), entry.name))
        except OSError as error:
            raise ManifestError(f"cannot list {folder}: {error.strerror}")
        for entry in entries:
            relative = prefix + entry.name
            mode = entry.stat(follow_symlinks=False).st_mode
            folded = relative.lower()
            if folded in seen:
                raise ManifestError(f"'{seen[folded]}' and '{relative}' are the same path when case is ignored")
            seen[folded] = relative
            if not prefix and entry.name in excluded and stat.S_ISREG(mode):
                continue
            if stat.S_ISLNK(mode):
                raise ManifestError(f"'{relative}' is a symbolic link; installations must not contain links")
            problem = path_problem(relative)
            if problem:
                raise ManifestError(f"'{relative}' has {problem}")
            entry_number = number
            number += 1
            if stat.S_ISDIR(mode):
                visit(entry.path, relative + "/")
            elif stat.S_ISREG(mode):
                files.append((entry_number, relative, entry.path))
            else:
                raise ManifestError(f"'{relative}' is neither a regular file nor a folder")

    visit(root, "")
    return files


def manifest_rows(root, excluded):
    files = walk(root, excluded)
    files.sort(key=lambda file: file[1].lower().split("/"))
    rows = []
    for entry_number, relative, path in files:
        try:
            digest = sha256_of(path)
        except OSError as error:
            raise ManifestError(f"cannot read '{relative}': {error.strerror}")
        if not SHA256_HEX.fullmatch(digest):
            raise ManifestError(f"'{relative}' has a malformed digest {digest!r}")
        rows.append(f'    {{{entry_number}, L"{relative}", "{digest}"}},\n')
    return rows


def comment_text(text):
    # Keeps the header on one line whatever the folder name holds.
    return "".join(c if " " <= c <= "~" and c != "\\" else f"\\x{ord(c):02x}" for c in text)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True, help="installation folder")
    parser.add_argument("--out", required=True, help="the .inc file to write")
    parser.add_argument("--exclude", action="append", default=[], metavar="NAME",
                        help="top-level file left out of the manifest (repeatable)")
    parser.add_argument("--expect-count", type=int, metavar="N", help="fail unless there are N files")
    args = parser.parse_args(argv)

    try:
        for name in args.exclude:
            if not name or "/" in name or "\\" in name:
                raise ManifestError(f"--exclude takes a top-level file name, not '{name}'")
        root = os.path.abspath(args.root)
        if os.path.islink(root):
            raise ManifestError(f"{root} is a symbolic link; installations must not contain links")
        if not os.path.isdir(root):
            raise ManifestError(f"{root} is not a folder")
        rows = manifest_rows(root, set(args.exclude))
        if not rows:
            raise ManifestError(f"{root} holds no files")
        if args.expect_count is not None and len(rows) != args.expect_count:
            raise ManifestError(f"expected {args.expect_count} files in {root} but found {len(rows)}")
    except ManifestError as error:
        sys.stderr.write(f"make_manifest: error: {error}\n")
        return 1

    header = f'// Generated by make_manifest.py from "{comment_text(root)}"; do not edit.\n'
    write_if_changed(args.out, (header + "".join(rows)).encode("ascii"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
