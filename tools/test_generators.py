#!/usr/bin/env python3
"""Checks of the build-time generators: python3 tools/test_generators.py"""

import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

from make_sample_installation import SHIPPED_FILE_COUNT

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROW = re.compile(r'    \{(\d+), L"([^"]+)", "([0-9a-f]{64})"\},')


def run(script, *args):
    return subprocess.run([sys.executable, os.path.join(TOOLS, script), *args],
                          capture_output=True, text=True)


def mtimes(root):
    return {os.path.join(folder, name): os.stat(os.path.join(folder, name)).st_mtime_ns
            for folder, _, names in os.walk(root) for name in names}


def write(path, data=b"x"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def manifest(root, *args):
    out = os.path.join(os.path.dirname(root), "out.inc")
    result = run("make_manifest.py", "--root", root, "--out", out, *args)
    rows = []
    if result.returncode == 0:
        with open(out) as inc:
            lines = inc.read().splitlines()
        assert lines[0].startswith("// Generated"), lines[0]
        rows = [ROW.fullmatch(line).groups() for line in lines[1:]]
    return result, rows


class SampleRom(unittest.TestCase):
    def test_three_byte_orders_of_one_image_written_once(self):
        with tempfile.TemporaryDirectory() as out:
            result = run("make_sample_rom.py", "--out-dir", out)
            self.assertEqual(result.returncode, 0, result.stderr)
            images = {}
            for extension in ("z64", "v64", "n64"):
                with open(os.path.join(out, "zaro3150." + extension), "rb") as rom:
                    images[extension] = rom.read()
            z64 = images["z64"]
            self.assertEqual(len(z64), 12582912)
            self.assertEqual(z64[:4], bytes.fromhex("80371240"))
            self.assertEqual(z64[0x20:0x29], b"ZARO 3150")
            self.assertEqual(images["v64"][:4], bytes.fromhex("37804012"))
            self.assertEqual(images["n64"][:4], bytes.fromhex("40123780"))
            unswapped = bytearray(len(z64))
            unswapped[0::2], unswapped[1::2] = images["v64"][1::2], images["v64"][0::2]
            self.assertEqual(unswapped, z64)
            unreversed = bytearray(len(z64))
            for lane in range(4):
                unreversed[lane::4] = images["n64"][3 - lane::4]
            self.assertEqual(unreversed, z64)
            self.assertEqual(result.stdout, hashlib.sha1(z64).hexdigest() + "\n")

            before = mtimes(out)
            again = run("make_sample_rom.py", "--out-dir", out)
            self.assertEqual(again.stdout, result.stdout)
            self.assertEqual(mtimes(out), before)
            self.assertEqual(run("make_sample_rom.py", "--sha1-only").stdout, result.stdout)


class SampleInstallation(unittest.TestCase):
    def make(self, edition, out, runtime, helper):
        args = ["--edition", edition, "--out", out, "--game-runtime", runtime]
        if edition == "remastered-lus":
            args += ["--update-helper", helper]
        result = run("make_sample_installation.py", *args)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_every_edition_yields_its_manifest_count_and_a_valid_pack(self):
        with tempfile.TemporaryDirectory() as work:
            runtime, helper = os.path.join(work, "rt.exe"), os.path.join(work, "helper.exe")
            write(runtime, b"MZruntime")
            write(helper, b"MZhelper")
            for edition, count in SHIPPED_FILE_COUNT.items():
                with self.subTest(edition):
                    root = os.path.join(work, edition)
                    self.make(edition, root, runtime, helper)
                    result, rows = manifest(root, "--expect-count", str(count))
                    self.assertEqual(result.returncode, 0, result.stderr)
                    paths = [row[1] for row in rows]
                    self.assertIn("ZaroWindowsRT64.exe", paths)
                    self.assertEqual("Quillon.exe" in paths, edition == "remastered-lus")
                    with open(os.path.join(root, "default-input.cfg")) as cfg:
                        self.assertEqual(cfg.readline(), "zaro-input 1\n")
                    if edition.startswith("remastered-"):
                        self.check_pack(os.path.join(root, "remaster-pack"), paths)
                    # original-native lists one empty file, by the digest of empty input.
                    empty = [row[1] for row in rows if row[2] == hashlib.sha256(b"").hexdigest()]
                    self.assertEqual(empty, ["docs/manual/style.css"] if edition == "original-native" else [])

    def check_pack(self, pack_root, paths):
        with open(os.path.join(pack_root, "rt64.json")) as source:
            pack = json.load(source)
        self.assertEqual(pack["configuration"], {"configurationVersion": 3, "hashVersion": 5})
        mapped = [entry["path"] for entry in pack["textures"]]
        hashes = [entry["hashes"]["rt64"] for entry in pack["textures"]]
        shipped = sorted(p[len("remaster-pack/"):] for p in paths if p.startswith("remaster-pack/textures/"))
        self.assertEqual(sorted(mapped), shipped)
        self.assertEqual(len(set(mapped)), len(mapped))
        self.assertEqual(len(set(hashes)), len(hashes))
        self.assertTrue(all(re.fullmatch(r"[0-9a-f]{16}", h) for h in hashes))
        kinds = set()
        for path in mapped:
            with open(os.path.join(pack_root, path), "rb") as texture:
                data = texture.read()
            kind = path.rsplit(".", 1)[1]
            kinds.add(kind)
            if kind == "png":
                self.assertTrue(len(data) >= 24 and data.startswith(b"\x89PNG\r\n\x1a\n"), path)
            else:
                self.assertTrue(len(data) >= 128 and data.startswith(b"DDS "), path)
        self.assertEqual(kinds, {"png", "dds"})

    def test_rebuild_removes_strays_keeps_build_files_and_leaves_the_rest_untouched(self):
        with tempfile.TemporaryDirectory() as work:
            runtime = os.path.join(work, "rt.exe")
            write(runtime, b"MZruntime")
            root = os.path.join(work, "install")
            self.make("original-lus", root, runtime, None)
            before = mtimes(root)
            kept = ["launcher-original-lus.exe", "player-data-location.txt"]
            for name in kept + ["Stale.dll", "docs/old/notes.txt", "docs/launcher-old.exe", "ZaroWindowsRT64.EXE"]:
                write(os.path.join(root, name))
            os.symlink(runtime, os.path.join(root, "linked.exe"))
            defaults = os.path.join(root, "lus-defaults.ini")
            os.unlink(defaults)
            os.symlink(runtime, defaults)
            os.symlink(work, os.path.join(root, "docs", "linked-folder"))
            os.unlink(os.path.join(root, "zaro3150.ico"))
            write(os.path.join(root, "licenses", "zaro3150.txt"), b"edited")

            self.make("original-lus", root, runtime, None)
            after = mtimes(root)
            for name in kept:
                after.pop(os.path.join(root, name))
            self.assertEqual(sorted(after), sorted(before))
            changed = {path for path in before if before[path] != after[path]}
            self.assertEqual(changed, {os.path.join(root, "licenses", "zaro3150.txt"),
                                       os.path.join(root, "zaro3150.ico"), defaults})
            self.assertFalse(os.path.islink(defaults))
            with open(runtime, "rb") as target:
                self.assertEqual(target.read(), b"MZruntime")
            self.assertFalse(os.path.lexists(os.path.join(root, "docs", "linked-folder")))
            result, rows = manifest(root, "--exclude", kept[0], "--exclude", kept[1])
            self.assertEqual(len(rows), SHIPPED_FILE_COUNT["original-lus"], result.stderr)


class Manifest(unittest.TestCase):
    def test_numbering_order_and_exclusion(self):
        with tempfile.TemporaryDirectory() as work:
            root = os.path.join(work, "root")
            for name in ["b.txt", "A/z.bin", "A/Y/x", "a.txt", "launcher-x.exe", "C/launcher-x.exe"]:
                write(os.path.join(root, name), name.encode())
            os.mkdir(os.path.join(root, "empty"))
            result, rows = manifest(root, "--exclude", "launcher-x.exe")
            self.assertEqual(result.returncode, 0, result.stderr)
            # Walk: A 100, A/Y 101, A/Y/x 102, A/z.bin 103, a.txt 104, b.txt 105,
            # C 106, C/launcher-x.exe 107, empty 108.
            self.assertEqual([(int(n), p) for n, p, _ in rows],
                             [(102, "A/Y/x"), (103, "A/z.bin"), (104, "a.txt"), (105, "b.txt"),
                              (107, "C/launcher-x.exe")])
            self.assertEqual(rows[2][2], hashlib.sha256(b"a.txt").hexdigest())

            out = os.path.join(work, "out.inc")
            stamp = os.stat(out).st_mtime_ns
            os.utime(out, ns=(stamp - 10**9, stamp - 10**9))
            manifest(root, "--exclude", "launcher-x.exe")
            self.assertEqual(os.stat(out).st_mtime_ns, stamp - 10**9)

    def test_every_invariant_breach_is_a_build_error(self):
        cases = {
            "case": (["Docs/a", "docs/b"], "case is ignored"),
            "quote": (['say"hi".txt'], "character"),
            "backslash": (["dir\\file"], "backslash"),
            "non-ascii": (["caf\u00e9.txt"], "non-ASCII"),
            "drive": (["C:x"], "drive"),
            "trailing dot": (["name."], "ending"),
            "device": (["aux.txt"], "reserved"),
        }
        with tempfile.TemporaryDirectory() as work:
            for label, (names, message) in cases.items():
                with self.subTest(label):
                    root = os.path.join(work, label)
                    for name in names:
                        write(os.path.join(root, name))
                    result, _ = manifest(root)
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(message, result.stderr)

            root = os.path.join(work, "links")
            write(os.path.join(root, "sub", "real"))
            os.symlink("real", os.path.join(root, "sub", "alias"))
            result, _ = manifest(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn("sub/alias", result.stderr)
            self.assertIn("symbolic link", result.stderr)

            root = os.path.join(work, "count")
            write(os.path.join(root, "one"))
            result, _ = manifest(root, "--expect-count", "2")
            self.assertEqual(result.returncode, 1)
            self.assertIn("expected 2", result.stderr)
            self.assertIn("found 1", result.stderr)


if __name__ == "__main__":
    unittest.main()
