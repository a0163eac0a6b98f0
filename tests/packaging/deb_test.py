#!/usr/bin/env python3
"""The Debian packages that cpack makes from this build: glyphdemo (the headless runner and the
terminal view), glyphdemo-window (the window, with SDL2), which glyphdemo recommends, and
glyphdemo-dev. Their dependencies come from the libraries the programs link, and glyphdemo's
bring in no SDL. Unpacked into a scratch root (dpkg -x), glyphdemo alone walks its example
scripts, runs its manual pages' examples and names the window's package; with glyphdemo-window
beside it, it starts its window program. lintian reports no error and no warning.

As root in CI (CI=true) they are also installed with apt-get from an archive of their own,
without recommends and with them, run from /usr/bin, and purged, leaving nothing behind.

usage: deb_test.py BUILD_DIR
"""
import glob
import os
import shutil
import sys
import tempfile

from checks import (check, check_manual_examples, check_manual_page, report, run,
                    walk_examples, without_display)

PACKAGES = ["glyphdemo", "glyphdemo-dev", "glyphdemo-window"]
DOC = "usr/share/doc/glyphdemo"
MANUALS = ["usr/share/man/man6/glyphdemo.6.gz", "usr/share/man/man5/glyphdemo-script.5.gz"]


def field(deb, name):
    return run(["dpkg-deb", "-f", deb, name]).stdout.strip()


def relations(deb, name):
    """The package names of a Depends or Recommends field."""
    return {part.split()[0] for part in field(deb, name).split(",") if part.strip()}


def check_control(debs):
    depends = relations(debs["glyphdemo"], "Depends")
    for library in ("libc6", "libpng16-16", "libncursesw6", "libchafa0"):
        check(library in depends, f"glyphdemo depends on {library}: {depends}")
    check(not any(name.startswith("libsdl") for name in depends),
          f"glyphdemo needs no SDL: {depends}")
    check(relations(debs["glyphdemo"], "Recommends") == {"glyphdemo-window"},
          f"glyphdemo recommends glyphdemo-window: {field(debs['glyphdemo'], 'Recommends')}")
    window = field(debs["glyphdemo-window"], "Depends")
    version = field(debs["glyphdemo"], "Version")
    check(f"glyphdemo (= {version})" in window and "libsdl2-2.0-0" in window,
          f"glyphdemo-window depends on its glyphdemo and on SDL2: {window}")
    for package in ("glyphdemo", "glyphdemo-window"):
        section = field(debs[package], "Section")
        check(section == "education", f"{package}'s section: {section}")


def check_closure(debs, scratch):
    """What apt would install on a machine that has nothing yet: SDL with the window only. Where
    apt knows no archive's packages (no `apt-get update` yet) there is nothing to ask."""
    empty = os.path.join(scratch, "status")
    open(empty, "w").close()

    def installs(*args):
        result = run(["apt-get", "-s", "-o", f"Dir::State::status={empty}",
                      "-o", "Debug::NoLocking=1", "install", *args])
        if result.returncode != 0:
            return None
        return [line.split()[1] for line in result.stdout.splitlines()
                if line.startswith("Inst ")]

    headless = installs("--no-install-recommends", debs["glyphdemo"])
    if headless is None:
        print("apt cannot resolve the dependencies here (no package lists): closure skipped")
        return
    check(not [name for name in headless if name.startswith("libsdl")],
          f"installing glyphdemo without recommends brings no SDL: {headless}")
    window = installs("--no-install-recommends", debs["glyphdemo"], debs["glyphdemo-window"])
    check(window is not None and "libsdl2-2.0-0" in window,
          f"installing glyphdemo-window brings SDL2: {window}")


def check_unpacked(debs, scratch):
    root = os.path.join(scratch, "root")
    check(run(["dpkg", "-x", debs["glyphdemo"], root]).returncode == 0, "dpkg -x glyphdemo")
    program = os.path.join(root, "usr/bin/glyphdemo")
    walk_examples(program, os.path.join(root, DOC, "examples"), scratch)
    for manual in MANUALS:
        rendered = check_manual_page(os.path.join(root, manual))
        check_manual_examples(rendered, os.path.basename(manual), os.path.join(root, "usr/bin"),
                              os.path.join(root, DOC), scratch)
    result = run([program], env=without_display())
    check(result.returncode == 1 and result.stderr.count("\n") == 1 and
          "install the package glyphdemo-window" in result.stderr,
          f"glyphdemo without its window names the package: {result.stderr}")

    for package in ("glyphdemo-window", "glyphdemo-dev"):
        check(run(["dpkg", "-x", debs[package], root]).returncode == 0, f"dpkg -x {package}")
    result = run([program], env=without_display())
    check(result.returncode == 1 and "no X11 or Wayland" in result.stderr,
          f"with glyphdemo-window the program starts its window program: {result.stderr}")
    for header in ("seam/platform/seam/seam.h", "machine/platform/machine/machine.h",
                   "demo/mouse/mouse.h"):
        check(os.path.exists(os.path.join(root, "usr/include/glyphdemo", header)),
              f"glyphdemo-dev holds {header}")


def check_lintian(debs, scratch):
    # lintian leaves folders of its own in its temporary folder: one inside ours, removed with it.
    temporary = os.path.join(scratch, "lintian-tmp")
    os.mkdir(temporary)
    result = run(["lintian", "--display-info", *debs.values()],
                 env=dict(os.environ, TMPDIR=temporary))
    tags = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:", "I:")]
    for line in tags:
        print("lintian:", line)
    faults = [line for line in tags if line[:2] in ("E:", "W:")]
    # lintian exits 1 when it reports an error, 2 and more when it could not check.
    check(result.returncode in (0, 1), f"lintian ran: {result.returncode} {result.stderr.strip()}")
    check(not faults, f"lintian reports no error and no warning: {faults}")


class Apt:
    """apt-get with an archive of the packages as its only source, its lists and cache in the
    scratch folder; the machine's own sources and lists stay as they are."""

    def __init__(self, debs, scratch):
        archive = os.path.join(scratch, "archive")
        os.mkdir(archive)
        for deb in debs.values():
            shutil.copy(deb, archive)
        index = run(["dpkg-scanpackages", "--multiversion", "."], cwd=archive)
        check(index.returncode == 0, f"dpkg-scanpackages: {index.stderr}")
        with open(os.path.join(archive, "Packages"), "w", encoding="utf-8") as file:
            file.write(index.stdout)
        sources = os.path.join(scratch, "sources.list")
        with open(sources, "w", encoding="utf-8") as file:
            file.write(f"deb [trusted=yes] file:{archive} ./\n")
        parts = os.path.join(scratch, "sources.list.d")
        os.mkdir(parts)
        self.options = ["-o", f"Dir::Etc::SourceList={sources}",
                        "-o", f"Dir::Etc::SourceParts={parts}",
                        "-o", f"Dir::State::Lists={os.path.join(scratch, 'lists')}",
                        "-o", f"Dir::Cache={os.path.join(scratch, 'cache')}",
                        "-o", "DPkg::Lock::Timeout=300", "-q", "-y"]
        os.makedirs(os.path.join(scratch, "lists/partial"))
        os.makedirs(os.path.join(scratch, "cache/archives/partial"))
        result = self("update")
        check(result.returncode == 0, f"apt-get update: {result.stdout}{result.stderr}")

    def __call__(self, *args):
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        return run(["apt-get", *self.options, *args], env=env, timeout=600)


def installed(package):
    result = run(["dpkg-query", "-W", "-f", "${db:Status-Status}", package])
    return result.returncode == 0 and result.stdout == "installed"


def check_installed_run(recommends, scratch):
    """The program as apt-get installed it, from /usr/bin and /usr/share."""
    label = "with recommends" if recommends else "without recommends"
    check(installed("glyphdemo-window") == recommends,
          f"{label}: glyphdemo-window installed: {installed('glyphdemo-window')}")
    walk_examples("/usr/bin/glyphdemo", "/" + DOC + "/examples", scratch)
    for manual in ("glyphdemo", "glyphdemo-script"):
        found = run(["man", "-w", manual]).stdout.strip()
        check(found.startswith("/usr/share/man/"), f"{label}: man finds {manual}: {found}")
    for manual in MANUALS:
        rendered = check_manual_page("/" + manual)
        check_manual_examples(rendered, os.path.basename(manual), "/usr/bin", "/" + DOC, scratch)
    result = run(["glyphdemo"], env=without_display())
    expected = "no X11 or Wayland" if recommends else "install the package glyphdemo-window"
    check(result.returncode == 1 and expected in result.stderr,
          f"{label}: the window: {result.stderr}")


def check_purged(apt, contents, before):
    """apt-get purge: no record of the packages, no file or folder of theirs that was not there
    before."""
    result = apt("purge", *PACKAGES)
    check(result.returncode == 0, f"apt-get purge: {result.stdout}{result.stderr}")
    for package in PACKAGES:
        record = run(["dpkg-query", "-W", "-f", "${db:Status-Abbrev}", package])
        check(record.returncode != 0 or record.stdout.strip() in ("", "un"),
              f"no record of {package} after purge: {record.stdout}")
    left = sorted(path for path in contents - before if os.path.lexists(path))
    check(not left, f"apt-get purge leaves nothing behind: {left}")


def check_installed(debs, scratch):
    """apt-get install without and with recommends, then purge; only as root in CI, and only
    where none of the packages is installed already."""
    if os.environ.get("CI") != "true" or os.geteuid() != 0:
        print("not root in CI: apt-get install and purge skipped")
        return
    present = [package for package in PACKAGES if installed(package)]
    if present:
        check(False, f"installed on this machine already, not replaced: {present}")
        return
    contents = set()
    for deb in debs.values():
        for line in run(["dpkg-deb", "-c", deb]).stdout.splitlines():
            contents.add(os.path.normpath("/" + line.split(None, 5)[5].split(" -> ")[0]))
    before = {path for path in contents if os.path.lexists(path)}
    apt = Apt(debs, scratch)
    try:
        result = apt("install", "--no-install-recommends", "glyphdemo")
        check(result.returncode == 0, f"apt-get install: {result.stdout}{result.stderr}")
        check_installed_run(False, scratch)
        check_purged(apt, contents, before)

        result = apt("install", "-o", "APT::Install-Recommends=true", "glyphdemo", "glyphdemo-dev")
        check(result.returncode == 0, f"apt-get install: {result.stdout}{result.stderr}")
        check_installed_run(True, scratch)
    finally:
        check_purged(apt, contents, before)


def main():
    build = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="glyphdemo-deb-") as scratch:
        packages = os.path.join(scratch, "packages")
        result = run(["cpack", "-G", "DEB", "-B", packages,
                      "--config", os.path.join(build, "CPackConfig.cmake")], cwd=build)
        check(result.returncode == 0, f"cpack: {result.stdout}{result.stderr}")
        debs = {}
        for deb in glob.glob(os.path.join(packages, "*.deb")):
            debs[field(deb, "Package")] = deb
        check(sorted(debs) == PACKAGES, f"the packages: {sorted(debs)}")
        if sorted(debs) == PACKAGES:
            check_control(debs)
            check_closure(debs, scratch)
            check_unpacked(debs, scratch)
            check_lintian(debs, scratch)
            check_installed(debs, scratch)
    return report("debian_package")


if __name__ == "__main__":
    sys.exit(main())
