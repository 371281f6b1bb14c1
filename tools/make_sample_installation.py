#!/usr/bin/env python3
"""Fills a folder with the deterministic sample installation of one edition.

Only what differs is rewritten and anything this script did not produce is
removed, so the folder's manifest stays stable across rebuilds. The build
places player-data-location.txt and the launcher-*.exe at the top itself;
those are kept.
"""

import argparse
import fnmatch
import hashlib
import io
import json
import os
import shutil
import stat
import struct
import sys
import zipfile
import zlib

from generated_files import write_if_changed

EDITIONS = ("original-native", "remastered-native", "original-lus", "remastered-lus")

# The number of files each edition ships; the launcher's manifest table is checked
# against the same file at compile time.
SHIPPED_FILE_COUNTS = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                   os.pardir, "src", "editions", "shipped_file_counts.json")
with open(SHIPPED_FILE_COUNTS) as counts:
    SHIPPED_FILE_COUNT = json.load(counts)

RELEASE_VERSION = {
    "original-native": "0.3.2",
    "remastered-native": "0.3.2",
    "original-lus": "0.3.2",
    "remastered-lus": "0.3.3",
}

RUNTIME_LIBRARIES = (
    "audio-mixer", "audio-resampler", "controller-map", "crash-report", "font-raster",
    "gfx-bridge", "gfx-shaders", "image-codec", "input-hid", "json-reader",
    "logging", "math-simd", "net-http", "physics-glue", "save-store",
    "script-vm", "text-layout", "ui-widgets", "window-host", "zip-reader",
)

DOC_PAGES = (
    "README.txt", "CHANGES.txt", "CREDITS.txt", "controls.txt", "troubleshooting.txt",
    "manual/index.html", "manual/settings.html", "manual/texture-packs.html",
    "manual/saves.html", "manual/updates.html", "manual/style.css",
)

TEXTURE_FOLDERS = {"characters": "chr", "effects": "fx", "environment": "env", "interface": "ui", "items": "item"}

# Shipped empty by original-native in place of its generated content.
EMPTY_FILE = "docs/manual/style.css"

# Launcher-owned names at the top of the folder.
KEPT_TOP_LEVEL = ("player-data-location.txt", "launcher-*.exe")


def fail(message):
    sys.stderr.write(f"make_sample_installation: {message}\n")
    sys.exit(1)


def seeded_bytes(label, size):
    return hashlib.shake_256(b"zaro3150-sample/" + label.encode()).digest(size)


def fake_library(name):
    # Enough of an executable image header to look like one; never loaded.
    header = b"MZ" + bytes(0x3A) + struct.pack("<I", 0x40) + b"PE\0\0" + struct.pack("<H18x", 0x8664)
    return header + name.encode() + b"\0" + seeded_bytes("lib/" + name, 160)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def stored_zlib(raw):
    # A stored deflate block: the same bytes whatever zlib build runs this.
    assert len(raw) < 0x10000
    return (b"\x78\x01\x01" + struct.pack("<HH", len(raw), len(raw) ^ 0xFFFF)
            + raw + struct.pack(">I", zlib.adler32(raw)))


def png_image(side, colour):
    row = b"\0" + bytes(colour) * side
    return (b"\x89PNG\r\n\x1a\n"
            + png_chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
            + png_chunk(b"IDAT", stored_zlib(row * side))
            + png_chunk(b"IEND", b""))


def dds_image(side, colour):
    header = struct.pack(
        "<4s7I44x8I5I",
        b"DDS ", 124, 0x100F, side, side, side * 4, 0, 0,
        32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000,
        0x1000, 0, 0, 0, 0,
    )
    assert len(header) == 128
    b, g, r, a = colour[2], colour[1], colour[0], colour[3]
    return header + bytes((b, g, r, a)) * (side * side)


def icon():
    image = png_image(16, (0xD0, 0x60, 0x20, 0xFF))
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, len(image), 22) + image


def source_archive(name):
    archive = io.BytesIO()
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_STORED) as out:
        entry = zipfile.ZipInfo(f"{name}/README.txt", date_time=(2024, 1, 1, 0, 0, 0))
        entry.external_attr = 0o644 << 16
        out.writestr(entry, f"Sources of {name} as shipped with Zaro 3150.\n")
    return archive.getvalue()


def texture_pack(count):
    files = {}
    textures = []
    hashes = set()
    folders = list(TEXTURE_FOLDERS.items())
    for index in range(count):
        folder, prefix = folders[index % len(folders)]
        colour = seeded_bytes(f"texture/{index}", 4)
        if index % 4 == 3:
            name, data = f"{folder}/{prefix}-{index:04d}.dds", dds_image(4, colour)
        else:
            name, data = f"{folder}/{prefix}-{index:04d}.png", png_image(4, colour)
        content_hash = hashlib.blake2b(f"zaro3150-texture/{index}".encode(), digest_size=8).hexdigest()
        assert content_hash not in hashes
        hashes.add(content_hash)
        files["remaster-pack/textures/" + name] = data
        textures.append(json.dumps({"hashes": {"rt64": content_hash}, "path": "textures/" + name}))
    configuration = json.dumps({"configurationVersion": 3, "hashVersion": 5})
    files["remaster-pack/rt64.json"] = (
        f'{{\n  "configuration": {configuration},\n  "textures": [\n    '
        + ",\n    ".join(textures) + "\n  ]\n}\n").encode()
    return files


def installation(edition, game_runtime, update_helper):
    files = {
        "ZaroWindowsRT64.exe": game_runtime,
        "zaro3150.ico": icon(),
        "default-input.cfg": (
            "zaro-input 1\n"
            "# Controller bindings used until the player saves their own.\n"
            "# The launcher copies this file into the player-data folder on first start.\n"
            "# Edit the copy there, not this one: updates replace this file.\n"
        ).encode(),
        "licenses/zaro3150.txt": b"Zaro 3150\nCopyright the Zaro 3150 developers. All rights reserved.\n",
        "source/zaro3150-src.zip": source_archive("zaro3150"),
    }
    for library in RUNTIME_LIBRARIES:
        files[f"{library}.dll"] = fake_library(library)
        files[f"licenses/{library}.txt"] = f"Licence notice for {library}.\n".encode()
        files[f"source/{library}-src.zip"] = source_archive(library)
    for page in DOC_PAGES:
        files["docs/" + page] = f"Zaro 3150: {page}\n{seeded_bytes('docs/' + page, 48).hex()}\n".encode()

    if edition == "original-native":
        # One shipped file is empty, so the empty-file rule of the check is exercised.
        files[EMPTY_FILE] = b""
    if edition.endswith("-lus"):
        files["libultraship.dll"] = fake_library("libultraship")
        files["lus-defaults.ini"] = b"[window]\nfullscreen=false\n[audio]\nbuffer=1024\n"
    if edition == "remastered-lus":
        files["Quillon.exe"] = update_helper
        release = {"edition": edition, "version": RELEASE_VERSION[edition]}
        files["release.json"] = (json.dumps(release, indent=2) + "\n").encode()
    if edition.startswith("remastered-"):
        # The pack takes up whatever the edition's shipped count leaves.
        textures = SHIPPED_FILE_COUNT[edition] - len(files) - 1
        assert textures > 0
        files.update(texture_pack(textures))

    assert len(files) == SHIPPED_FILE_COUNT[edition], (edition, len(files))
    return files


def folders_of(files):
    folders = set()
    for path in files:
        parts = path.split("/")[:-1]
        for depth in range(1, len(parts) + 1):
            folders.add("/".join(parts[:depth]))
    return folders


def check_names(files, folders):
    seen = {}
    for path in list(files) + sorted(folders):
        assert path.isascii() and " " not in path and "\\" not in path, path
        folded = path.lower()
        assert folded not in seen, (path, seen.get(folded))
        seen[folded] = path


def is_kept(name):
    return any(fnmatch.fnmatchcase(name, pattern) for pattern in KEPT_TOP_LEVEL)


def remove(path, mode):
    if stat.S_ISDIR(mode):
        shutil.rmtree(path)
    else:
        os.unlink(path)


def prune(root, relative, files, folders):
    """Removes everything below root/relative that is not in files or folders."""
    with os.scandir(os.path.join(root, relative) if relative else root) as entries:
        for entry in entries:
            path = f"{relative}/{entry.name}" if relative else entry.name
            if not relative and is_kept(entry.name):
                continue
            mode = entry.stat(follow_symlinks=False).st_mode
            if stat.S_ISDIR(mode) and path in folders:
                prune(root, path, files, folders)
            elif stat.S_ISREG(mode) and path in files:
                continue
            else:
                remove(entry.path, mode)


def read_executable(option, path):
    try:
        with open(path, "rb") as source:
            return source.read()
    except OSError as error:
        fail(f"cannot read {option} {path}: {error.strerror}")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--edition", required=True, choices=EDITIONS)
    parser.add_argument("--out", required=True, help="installation folder to fill")
    parser.add_argument("--game-runtime", required=True, help="executable shipped as ZaroWindowsRT64.exe")
    parser.add_argument("--update-helper", help="executable shipped as Quillon.exe (remastered-lus only)")
    args = parser.parse_args(argv)

    if args.edition == "remastered-lus" and not args.update_helper:
        fail("remastered-lus needs --update-helper")
    if args.edition != "remastered-lus" and args.update_helper:
        fail(f"{args.edition} ships no update helper; drop --update-helper")

    game_runtime = read_executable("--game-runtime", args.game_runtime)
    update_helper = read_executable("--update-helper", args.update_helper) if args.update_helper else None
    files = installation(args.edition, game_runtime, update_helper)
    folders = folders_of(files)
    check_names(files, folders)

    root = args.out
    os.makedirs(root, exist_ok=True)
    prune(root, "", files, folders)
    for folder in sorted(folders):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    for path, data in files.items():
        write_if_changed(os.path.join(root, path), data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
