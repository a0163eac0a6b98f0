#!/usr/bin/env python3
"""The plain build a user makes, on a machine with the run-time development packages alone:
configured with nothing but the source (GoogleTest and Google Benchmark hidden as if they were
not installed), it builds and installs without the tests and the benchmarks, and the program
walks its installed example. Its uninstall removes every file and folder the install made, and
nothing that was there before: into a prefix that did not exist, into one that holds files of
others, and over an install before it.

usage: plain_test.py SOURCE_DIR
"""
import os
import sys
import tempfile

from checks import check, report, run, walk_examples


def tree(folder):
    """Every file and folder under `folder`, relative to it."""
    found = set()
    for top, folders, files in os.walk(folder):
        for name in folders + files:
            found.add(os.path.relpath(os.path.join(top, name), folder))
    return found


def install(build, prefix):
    result = run(["cmake", "--install", build, "--prefix", prefix])
    check(result.returncode == 0, f"cmake --install into {prefix}: {result.stderr}")


def uninstall(build):
    result = run(["cmake", "-P", os.path.join(build, "uninstall.cmake")])
    check(result.returncode == 0, f"cmake -P uninstall.cmake: {result.stdout}{result.stderr}")


def check_uninstall(build, scratch):
    fresh = os.path.join(scratch, "new/prefix")
    install(build, fresh)
    walk_examples(os.path.join(fresh, "bin/glyphdemo"),
                  os.path.join(fresh, "share/doc/glyphdemo/examples"), scratch)
    uninstall(build)
    check(not os.path.exists(os.path.join(scratch, "new")),
          f"the uninstall leaves no folder of a new prefix: {sorted(tree(scratch + '/new'))}")

    # A prefix in use: an empty folder and a file of another program's stay, as they were.
    shared = os.path.join(scratch, "shared")
    os.makedirs(os.path.join(shared, "bin"))
    os.makedirs(os.path.join(shared, "share/applications"))
    open(os.path.join(shared, "share/applications/other.desktop"), "w").close()
    before = tree(shared)
    install(build, shared)
    install(build, shared)  # over the first: it makes no folder, and forgets none
    check(tree(shared) > before, "the install puts its files into the prefix in use")
    uninstall(build)
    check(tree(shared) == before,
          f"the uninstall leaves the prefix as it was: {sorted(tree(shared) ^ before)}")


def main():
    source = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="glyphdemo-plain-") as scratch:
        build = os.path.join(scratch, "build")
        result = run(["cmake", "-S", source, "-B", build,
                      "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                      "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"])
        check(result.returncode == 0, f"the plain configure: {result.stdout}{result.stderr}")
        for missing in ("GoogleTest not found", "Google Benchmark not found"):
            check(missing in result.stdout, f"the configure says: {missing}: {result.stdout}")
        if result.returncode != 0:
            return report("plain_install")
        # As many jobs as ctest gives the test (PROCESSORS).
        result = run(["cmake", "--build", build, "-j", "4"], timeout=1200)
        check(result.returncode == 0, f"the plain build: {result.stdout[-3000:]}{result.stderr}")
        tests = run(["ctest", "--test-dir", build, "-N"])
        check("Total Tests: 0" in tests.stdout, f"no tests in the plain build: {tests.stdout}")
        if result.returncode == 0:
            check_uninstall(build, scratch)
    return report("plain_install")


if __name__ == "__main__":
    sys.exit(main())
