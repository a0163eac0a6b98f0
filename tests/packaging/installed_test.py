#!/usr/bin/env python3
"""glyphdemo as `cmake --install` leaves it, moved away from where it was installed: the program
walks the sample script and finds its window and terminal programs by its own place; the manual page renders
cleanly and lists what --help lists; the desktop entry validates and its icons are there at the
sizes their folders name; the example builds against the installed CMake package alone and runs.

usage: installed_test.py BUILD_DIR SOURCE_DIR [EXAMPLE_FLAGS]
"""
import gzip
import os
import re
import shutil
import struct
import sys
import tempfile

from checks import check, report, run, without_display

def help_tables(help_text):
    """The usage lines (without 'usage:'), then the tags of each two-column table of --help:
    the options, the window's keys, the exit codes."""
    usage = [re.sub(r"^(usage:)?\s+", "", line) for line in help_text.splitlines()
             if line.startswith(("usage:", "       glyphdemo"))]
    tables = []
    for block in help_text.split("\n\n"):
        tags = [match.group(1) for match in re.finditer(r"^  (\S.*?)\s{2,}\S", block, re.M)]
        if tags:
            tables.append(tags)
    return usage, tables


def roff_text(line):
    """A roff line as text: font macros and escapes taken out."""
    macro = re.match(r"^\.(B|I|BI|IB|BR|RB|IR|RI)\s+(.*)$", line)
    if macro:
        # .B and .I set their words with spaces between; the alternating ones run them together.
        words = [part.strip('"') for part in re.findall(r'"[^"]*"|\S+', macro.group(2))]
        line = (" " if len(macro.group(1)) == 1 else "").join(words)
    line = re.sub(r"\\f[BIRP]", "", line)
    return line.replace("\\-", "-").replace("\\(mu", "x")


def manual_tables(source):
    """Section name -> the tags of its .TP paragraphs, from the page's roff source."""
    tables, section, lines = {}, None, source.splitlines()
    for number, line in enumerate(lines):
        if line.startswith(".SH "):
            section = line[4:].strip('"')
            tables[section] = []
        elif line == ".TP" and section and number + 1 < len(lines):
            tables[section].append(roff_text(lines[number + 1]))
    return tables


def check_manual(prefix, help_text):
    page = os.path.join(prefix, "share/man/man6/glyphdemo.6.gz")
    env = dict(os.environ, MANWIDTH="200", LANG="C.UTF-8")
    result = run(["man", "--warnings", "-E", "ascii", "-l", page], env=env)
    check(result.returncode == 0 and result.stderr == "",
          f"man -l renders the page without warnings: {result.stderr.strip()}")
    rendered = result.stdout.splitlines()
    synopsis = []
    if "SYNOPSIS" in rendered:
        for line in rendered[rendered.index("SYNOPSIS") + 1:]:
            if not line.strip():
                break
            synopsis.append(" ".join(line.split()))
    usage, tables = help_tables(help_text)
    check(synopsis == usage, f"the manual's synopsis {synopsis} is --help's usage {usage}")
    with gzip.open(page, "rt", encoding="utf-8") as file:
        manual = manual_tables(file.read())
    check(len(tables) == 3, f"--help has its three tables: {tables}")
    for section, table in zip(("OPTIONS", "KEYS", "EXIT STATUS"), tables):
        check(manual.get(section) == table,
              f"the manual's {section} {manual.get(section)} are --help's {table}")


def png_size(path):
    with open(path, "rb") as file:
        header = file.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", header[16:24])


def check_desktop(prefix):
    entry = os.path.join(prefix, "share/applications/glyphdemo.desktop")
    result = run(["desktop-file-validate", entry])
    check(result.returncode == 0 and result.stdout.strip() == "",
          f"desktop-file-validate passes: {result.stdout.strip()} {result.stderr.strip()}")
    with open(entry, encoding="utf-8") as file:
        fields = dict(line.rstrip("\n").split("=", 1) for line in file if "=" in line)
    check(fields.get("Exec") == "glyphdemo" and fields.get("Icon") == "glyphdemo",
          "the entry starts glyphdemo with the glyphdemo icon")
    icons = os.path.join(prefix, "share/icons/hicolor")
    sizes = sorted(os.listdir(icons)) if os.path.isdir(icons) else []
    check(len(sizes) >= 4, f"icons at several sizes: {sizes}")
    for folder in sizes:
        width, height = map(int, folder.split("x"))
        check(png_size(os.path.join(icons, folder, "apps/glyphdemo.png")) == (width, height),
              f"the {folder} icon is a PNG of that size")


def check_program(prefix, source, scratch):
    program = os.path.join(prefix, "bin/glyphdemo")
    os.makedirs(os.path.join(scratch, "out"))
    shutil.copy(os.path.join(source, "frontend/sample.script"), scratch)
    result = run([program, "--headless", "--script", "sample.script"], cwd=scratch)
    check(result.returncode == 0, f"the sample walk ends with 0: {result.returncode} {result.stderr}")
    pictures = [name for name in os.listdir(os.path.join(scratch, "out")) if name.endswith(".png")]
    check(len(pictures) == 11, f"the walk wrote its 11 screenshots: {sorted(pictures)}")

    window = os.path.join(prefix, "libexec/glyphdemo/glyphdemo-window")
    check(os.access(window, os.X_OK), "the window program is installed in libexec/glyphdemo")
    env = without_display()
    result = run([program], env=env, cwd=scratch)
    check(result.returncode == 1 and "no X11 or Wayland" in result.stderr,
          f"without a display the installed window program says so: {result.stderr}")
    os.rename(window, window + ".away")
    result = run([program], env=env, cwd=scratch)
    os.rename(window + ".away", window)
    check(result.returncode == 1 and result.stderr.count("\n") == 1 and
          "cannot start the program" in result.stderr and
          "libexec/glyphdemo/glyphdemo-window" in result.stderr,
          f"a missing window program is one line and code 1: {result.stderr}")
    result = run([program, "--terminal"], cwd=scratch)
    check(result.returncode == 2 and "needs standard input and output to be a terminal"
          in result.stderr, f"the installed terminal program is found: {result.stderr}")
    return run([program, "--help"]).stdout


def check_example(prefix, source, scratch, flags):
    build = os.path.join(scratch, "example")
    configure = ["cmake", "-S", os.path.join(source, "examples/cursor_glyph"), "-B", build,
                 f"-DCMAKE_PREFIX_PATH={prefix}", "-DCMAKE_BUILD_TYPE=Release",
                 f"-DCMAKE_CXX_FLAGS={flags}", f"-DCMAKE_EXE_LINKER_FLAGS={flags}"]
    result = run(configure)
    check(result.returncode == 0, f"the example configures: {result.stdout}{result.stderr}")
    result = run(["cmake", "--build", build])
    check(result.returncode == 0, f"the example builds: {result.stdout}{result.stderr}")
    if result.returncode != 0:
        return
    result = run([os.path.join(build, "cursor_glyph")])
    with open(os.path.join(source, "tests/packaging/cursor_glyph.expected"), encoding="ascii") as f:
        expected = f.read()
    check(result.returncode == 0 and result.stdout == expected,
          f"the example draws its glyph as the mouse cursor:\n{result.stdout}{result.stderr}")
    # It was built from the installed package, not from this source tree.
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as file:
        cache = file.read()
    check(f"glyphdemo_DIR:PATH={prefix}/" in cache, "find_package found the installed package")


def main():
    build, source = sys.argv[1], sys.argv[2]
    flags = sys.argv[3] if len(sys.argv) > 3 else ""
    with tempfile.TemporaryDirectory(prefix="glyphdemo-installed-") as scratch:
        installed = os.path.join(scratch, "installed")
        result = run(["cmake", "--install", build, "--prefix", installed])
        check(result.returncode == 0, f"cmake --install: {result.stderr}")
        # Moved after installing: nothing may depend on where it was installed or built.
        prefix = os.path.join(scratch, "moved")
        os.rename(installed, prefix)
        work = os.path.join(scratch, "work")
        help_text = check_program(prefix, source, work)
        check_manual(prefix, help_text)
        check_desktop(prefix)
        check_example(prefix, source, scratch, flags)
    return report("installed")


if __name__ == "__main__":
    sys.exit(main())
