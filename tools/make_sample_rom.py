#!/usr/bin/env python3
"""Writes the synthetic Zaro 3150 cartridge image in its three byte orders.

Prints the SHA-1 of the .z64 (big-endian) image; the build uses it as the
expected ROM digest of the sample configuration.
"""

import argparse
import array
import hashlib
import os
import struct
import sys

from generated_files import write_if_changed

ROM_SIZE = 12 * 1024 * 1024
TITLE = b"ZARO 3150"


def header(checksum):
    fields = struct.pack(
        ">4sIII8s8x20s7xc2scB",
        bytes((0x80, 0x37, 0x12, 0x40)),  # bus timing; also the byte-order marker
        0x0000000F,  # clock rate
        0x80000400,  # entry point
        0x0000144C,  # boot library release
        checksum,
        TITLE.ljust(20, b" "),
        b"N",  # media: cartridge
        b"ZR",  # game id
        b"E",  # region
        0,  # revision
    )
    assert len(fields) == 0x40
    return fields


def z64_image():
    body = hashlib.shake_256(b"zaro3150-sample-rom").digest(ROM_SIZE)
    # Stands in for the two checksum words over the first MiB after the boot code.
    checksum = hashlib.sha256(body[0x1000:0x101000]).digest()[:8]
    return header(checksum) + body[0x40:]


def swapped(image, typecode):
    words = array.array(typecode)
    words.frombytes(image)
    words.byteswap()
    return words.tobytes()


def v64_image(z64):
    assert array.array("H").itemsize == 2
    return swapped(z64, "H")


def n64_image(z64):
    assert array.array("I").itemsize == 4
    return swapped(z64, "I")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out-dir", help="folder for zaro3150.z64/.v64/.n64")
    parser.add_argument("--sha1-only", action="store_true", help="print the digest, write nothing")
    args = parser.parse_args(argv)
    if not args.sha1_only and not args.out_dir:
        parser.error("--out-dir is required unless --sha1-only is given")

    z64 = z64_image()
    if not args.sha1_only:
        os.makedirs(args.out_dir, exist_ok=True)
        write_if_changed(os.path.join(args.out_dir, "zaro3150.z64"), z64)
        write_if_changed(os.path.join(args.out_dir, "zaro3150.v64"), v64_image(z64))
        write_if_changed(os.path.join(args.out_dir, "zaro3150.n64"), n64_image(z64))
    sys.stdout.write(hashlib.sha1(z64).hexdigest() + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
