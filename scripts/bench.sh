#!/bin/sh
# Benchmark, not a test (ctest and CI never run it): times and peak memory of the texture
# pack validation and of "--verify-application", each against a plain read (and hash) of
# the same files. Needs a finished ./scripts/build.sh. Usage: ./scripts/bench.sh [RUNS]
# Each figure is the median of RUNS runs (3 by default); every run is a Windows process of
# its own under the build's Wine session, and its peak memory is the largest resident set
# of that process, as Linux reports it for the Wine process (Wine's own libraries included).
set -eu
cd "$(dirname "$0")/.."
[ -f build/tests/bench-driver.exe ] || { echo "Build first: ./scripts/build.sh" >&2; exit 1; }
export BENCH_RUNS="${1:-3}"
exec tests/harness/wine-session run build python3 - <<'PYTHON'
import os, shutil, statistics, subprocess, sys

build = os.path.abspath("build")
runs = int(os.environ["BENCH_RUNS"])
work = os.path.join(build, "bench-work")  # T:\bench-work: the tests' drive, no reparse point
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

def windows(path):
    return "T:\\" + os.path.relpath(path, build).replace("/", "\\")

# Each run goes through a fresh small Python that forks the Wine process and waits for it:
# a child counts the memory of the process it was forked from in its peak, and this script
# holds the test data.
WRAPPER = """
import os, sys, time
start = time.monotonic()
pid = os.fork()
if pid == 0:
    output = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    os.dup2(output, 1)
    os.dup2(output, 2)
    os.execv(sys.argv[2], sys.argv[2:])
_, status, usage = os.wait4(pid, 0)
print(time.monotonic() - start, usage.ru_maxrss, os.waitstatus_to_exitcode(status))
"""

def run_once(program, *arguments):
    output = os.path.join(work, "output.txt")
    command = ["tests/harness/wine-run", windows(program), *arguments]
    measured = subprocess.run([sys.executable, "-c", WRAPPER, output, *command],
                              check=True, capture_output=True, text=True).stdout.split()
    with open(output, encoding="utf-8", errors="replace") as file:
        text = file.read().strip()
    return float(measured[0]), int(measured[1]) / 1024, int(measured[2]), text

def measure(label, program, *arguments):
    results = [run_once(program, *arguments) for _ in range(runs)]
    seconds = statistics.median(r[0] for r in results)
    peak = max(r[1] for r in results)
    code, text = results[-1][2], results[-1][3]
    print(f"  {label:<46} {seconds:8.2f} s  peak {peak:7.0f} MiB  exit {code}: {text[:100]}")
    return seconds

driver = os.path.join(build, "tests", "bench-driver.exe")
png = b"\x89PNG\r\n\x1a\n" + bytes(1016)

def write_pack(name, description, textures=()):
    folder = os.path.join(work, name)
    os.makedirs(folder)
    for relative in textures:
        path = os.path.join(folder, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(png)
    with open(os.path.join(folder, "rt64.json"), "w") as file:
        file.write(description)
    return windows(folder)

def description(entries, extra=""):
    mappings = ",".join('{"hashes": {"rt64": "%016x"}, "path": "%s"}' % (i, p)
                        for i, p in enumerate(entries))
    return ('{"configuration": {"configurationVersion": 3, "hashVersion": 5}%s, '
            '"textures": [%s]}' % (extra, mappings))

print(f"Benchmark ({runs} runs each, median time, largest peak)")
paths = [f"textures/{i // 1000:03}/{i:06}.png" for i in range(100000)]
pack = write_pack("pack", description(paths), paths)
print("Texture pack of 100,000 mappings, 100,000 files of 1 KiB:")
validated = measure("launcher's pack validation", driver, "validate-pack", pack)
read = measure("plain read of the same files", driver, "read-files", pack)
print(f"  ratio validation / plain read: {validated / read:.2f}")

size = 32 * 1024 * 1024 - 16
hostile = {
    "nested arrays, 32 MiB": lambda: "[" * size,
    "empty arrays, 32 MiB": lambda: "[" + "[]," * ((size - 4) // 3) + "[]]",
    "2,000,000 values, the most a pack may hold": lambda: description(
        ["a.png"], ', "other": [' + ",".join(["{}"] * 1999980) + "]"),
    "1,760,000 strings of 16 characters, 32 MiB": lambda: description(
        ["a.png"], ', "other": [' + ",".join('"%016x"' % i for i in range(1760000)) + "]"),
}
folders = {label: write_pack("hostile-%d" % index, text(), ["a.png"])
           for index, (label, text) in enumerate(hostile.items())}
print("Hostile descriptions (refused, or the largest shape accepted):")
for label, folder in folders.items():
    measure(label, driver, "validate-pack", folder)

sample = os.path.join(build, "sample", "remastered-native")
launcher = os.path.join(sample, "launcher-remastered-native.exe")
print("Installed files of the remastered-native sample (build/sample/remastered-native):")
verified = measure('launcher "--verify-application"', launcher, "--verify-application")
hashed = measure("plain read and bcrypt SHA-256", driver, "hash-files", windows(sample))
print(f"  ratio --verify-application / read and hash: {verified / hashed:.2f}")
shutil.rmtree(work, ignore_errors=True)
PYTHON
