#!/usr/bin/env python3
"""glyphdemo as `cmake --install` leaves it, moved away from where it was installed: the program
walks the installed example scripts and finds its window and terminal programs by its own
place; the manual pages render cleanly, the program's list what --help lists, and their
examples run to a clean end; the bash completion offers the options and their values; every
picture the installed README shows is installed with it, and the copyright file states the
terms of LICENSE; the desktop entry and the AppStream metadata validate, and the icons are there
at the sizes their folders name; the example builds against the installed CMake package alone and runs.

usage: installed_test.py BUILD_DIR SOURCE_DIR [EXAMPLE_FLAGS]
"""
import gzip
import os
import re
import shlex
import struct
import sys
import tempfile

from checks import (check, check_manual_examples, check_manual_page, report, run,
                    walk_examples, without_display)

DOC = "share/doc/glyphdemo"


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


def synopsis(rendered):
    """The SYNOPSIS of a rendered page, a line for each of its lines, blanks folded."""
    lines = rendered.splitlines()
    found = []
    if "SYNOPSIS" in lines:
        for line in lines[lines.index("SYNOPSIS") + 1:]:
            if not line.strip():
                break
            found.append(" ".join(line.split()))
    return found


def check_manual(prefix, help_text, scratch):
    usage, tables = help_tables(help_text)
    bin_dir, doc_dir = os.path.join(prefix, "bin"), os.path.join(prefix, DOC)
    page = os.path.join(prefix, "share/man/man6/glyphdemo.6.gz")
    rendered = check_manual_page(page)
    check(synopsis(rendered) == usage,
          f"the manual's synopsis {synopsis(rendered)} is --help's usage {usage}")
    with gzip.open(page, "rt", encoding="utf-8") as file:
        manual = manual_tables(file.read())
    check(len(tables) == 3, f"--help has its three tables: {tables}")
    for section, table in zip(("OPTIONS", "KEYS", "EXIT STATUS"), tables):
        check(manual.get(section) == table,
              f"the manual's {section} {manual.get(section)} are --help's {table}")
    check_manual_examples(rendered, "glyphdemo(6)", bin_dir, doc_dir, scratch)

    page = os.path.join(prefix, "share/man/man5/glyphdemo-script.5.gz")
    rendered = check_manual_page(page)
    headless = [line for line in usage if "--headless" in line]
    check(synopsis(rendered) == headless,
          f"the script page's synopsis {synopsis(rendered)} is --help's {headless}")
    check_manual_examples(rendered, "glyphdemo-script(5)", bin_dir, doc_dir, scratch)


def check_completion(prefix, help_text, scratch):
    """Sourced into bash, the completion's function answers as bash would ask it: every option
    --help lists (each once), the adapters it names, colours, numbers and file names."""
    script = os.path.join(prefix, "share/bash-completion/completions/glyphdemo")
    check(os.path.isfile(script), "the bash completion is installed where bash-completion looks")
    if not os.path.isfile(script):
        return
    _, tables = help_tables(help_text)
    options = sorted({name for tag in tables[0] for name in re.findall(r"--[\w-]+", tag)})
    adapters = next(line for line in help_text.splitlines() if "vga-mono" in line).split(", ")
    adapters = [name.strip() for name in adapters]
    work = tempfile.mkdtemp(dir=scratch)
    open(os.path.join(work, "sample.script"), "w").close()
    os.mkdir(os.path.join(work, "scripts"))
    cases = [
        (["glyphdemo", ""], options),
        (["glyphdemo", "--headless", "--s"], ["--scale", "--script", "--square-pixels", "--start-at"]),
        (["glyphdemo", "--headless", "--script", "s", "--"],
         [name for name in options if name not in ("--headless", "--script")]),
        (["glyphdemo", "--adapter", ""], adapters),
        (["glyphdemo", "--start-at", "g"], ["gallery", "graphics", "grid"]),
        (["glyphdemo", "--adapter", "=", "ega"], ["ega", "ega-mono"]),
        (["glyphdemo", "--mono-colour", ""], ["amber", "green", "white"]),
        (["glyphdemo", "--terminal", "--mono-color", "a"], ["amber"]),
        (["glyphdemo", "--scale", "1"], ["1", "10", "11", "12", "13", "14", "15", "16"]),
        (["glyphdemo", "--headless", "--script", "s"], ["sample.script", "scripts"]),
        (["glyphdemo", "--capture-dir", "s"], ["scripts"]),  # folders only
        (["glyphdemo", "--terminal", "--terminal-graphics", "s"], ["sextants", "sixel"]),
        (["glyphdemo", "--", ""], []),
    ]
    lines = [f"source {shlex.quote(script)}",
             "function=$(complete -p glyphdemo | sed -n 's/.* -F \\([^ ]*\\) .*/\\1/p')"]
    for words, _ in cases:
        lines.append(f"COMP_WORDS=({' '.join(shlex.quote(word) for word in words)})")
        lines.append(f"COMP_CWORD={len(words) - 1}; COMPREPLY=(); $function")
        lines.append("printf '%s\\n' \"${COMPREPLY[@]}\"; echo '--end--'")
    result = run(["bash", "--norc", "--noprofile", "-c", "\n".join(lines)], cwd=work)
    check(result.returncode == 0 and result.stderr == "",
          f"the completion runs in bash: {result.returncode} {result.stderr}")
    answers = result.stdout.split("--end--\n")
    for number, (words, expected) in enumerate(cases):
        got = sorted(line for line in answers[number].splitlines() if line) \
            if number < len(answers) else None
        check(got == sorted(expected), f"completing {words}: {got}, not {sorted(expected)}")


def check_documents(prefix, source):
    """Every picture the installed README shows is installed beside it; the copyright file
    states every licence text of LICENSE's terms."""
    doc_dir = os.path.join(prefix, DOC)
    with open(os.path.join(doc_dir, "README.md"), encoding="utf-8") as file:
        readme = file.read()
    pictures = re.findall(r"!\[[^\]]*\]\(([^)\s]+)\)", readme)
    check(len(pictures) > 10, f"the README shows its pictures: {pictures}")
    for picture in pictures:
        check(os.path.isfile(os.path.join(doc_dir, picture)),
              f"the README's picture {picture} is installed with it")
    words = lambda text: " ".join(text.split())
    with open(os.path.join(source, "LICENSE"), encoding="utf-8") as file:
        licence = words(file.read())
    with open(os.path.join(doc_dir, "copyright"), encoding="utf-8") as file:
        copyright_file = file.read()
    # Each License field's text: its lines after the first, set in by one blank.
    texts = re.findall(r"^License: .*\n((?: .*\n?)+)", copyright_file, re.M)
    check(len(texts) >= 2, f"the copyright file has its licence texts: {texts}")
    for text in texts:
        check(words(text) in licence, f"LICENSE states what the copyright file does: {text}")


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
    # The window's WM_CLASS, so that docks show the running window as this entry.
    check(fields.get("StartupWMClass") == "glyphdemo", "the entry names the window's class")
    metainfo = os.path.join(prefix, "share/metainfo/invalid.noreply.users.glyphdemo.metainfo.xml")
    result = run(["appstreamcli", "validate", "--no-net", metainfo])
    check(result.returncode == 0, f"appstreamcli validate passes: {result.stdout.strip()}")
    check(os.path.isfile(metainfo) and "<launchable type=\"desktop-id\">glyphdemo.desktop<" in
          open(metainfo, encoding="utf-8").read(), "the metadata launches the desktop entry")
    icons = os.path.join(prefix, "share/icons/hicolor")
    sizes = sorted(os.listdir(icons)) if os.path.isdir(icons) else []
    check(len(sizes) >= 4, f"icons at several sizes: {sizes}")
    for folder in sizes:
        width, height = map(int, folder.split("x"))
        check(png_size(os.path.join(icons, folder, "apps/glyphdemo.png")) == (width, height),
              f"the {folder} icon is a PNG of that size")


def check_program(prefix, scratch):
    program = os.path.join(prefix, "bin/glyphdemo")
    walk_examples(program, os.path.join(prefix, DOC, "examples"), scratch)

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
          "libexec/glyphdemo/glyphdemo-window" in result.stderr and
          "install the package glyphdemo-window" in result.stderr,
          f"a missing window program is one line naming its package, and code 1: {result.stderr}")
    result = run([program, "--terminal"], cwd=scratch, env=dict(os.environ, LC_ALL="C.UTF-8"))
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
        os.mkdir(work)
        help_text = check_program(prefix, work)
        check_manual(prefix, help_text, work)
        check_completion(prefix, help_text, work)
        check_documents(prefix, source)
        check_desktop(prefix)
        check_example(prefix, source, scratch, flags)
    return report("installed")


if __name__ == "__main__":
    sys.exit(main())
