#!/usr/bin/env python3
"""The Debian packages that cpack makes from this build: their dependencies come from the
libraries the programs link; unpacked into a scratch root (dpkg -x) the program walks the sample
script and finds its window program; lintian reports no error. As root in CI (CI=true) they are
also installed with dpkg -i, run from /usr/bin, and removed with dpkg -r, leaving nothing behind.

usage: deb_test.py BUILD_DIR SOURCE_DIR
"""
import glob
import os
import shutil
import sys
import tempfile

from checks import check, report, run, without_display

def walk(program, source, scratch):
    """Runs the sample script with `program`; the number of screenshots it wrote."""
    work = tempfile.mkdtemp(dir=scratch)
    os.makedirs(os.path.join(work, "out"))
    shutil.copy(os.path.join(source, "frontend/sample.script"), work)
    result = run([program, "--headless", "--script", "sample.script"], cwd=work)
    check(result.returncode == 0, f"{program} walks the sample: {result.returncode} {result.stderr}")
    return len(glob.glob(os.path.join(work, "out/*.png")))


def check_unpacked(debs, source, scratch):
    root = os.path.join(scratch, "root")
    for deb in debs.values():
        check(run(["dpkg", "-x", deb, root]).returncode == 0, f"dpkg -x {deb}")
    program = os.path.join(root, "usr/bin/glyphdemo")
    check(walk(program, source, scratch) == 11, "the unpacked program writes 11 screenshots")
    result = run([program], env=without_display())
    check(result.returncode == 1 and "no X11 or Wayland" in result.stderr,
          f"the unpacked program starts its window program: {result.stderr}")
    for header in ("seam/platform/seam/seam.h", "machine/platform/machine/machine.h",
                   "demo/mouse/mouse.h"):
        check(os.path.exists(os.path.join(root, "usr/include/glyphdemo", header)),
              f"glyphdemo-dev holds {header}")


def check_control(debs):
    depends = run(["dpkg-deb", "-f", debs["glyphdemo"], "Depends"]).stdout
    for library in ("libc6", "libsdl2-2.0-0", "libpng16-16"):
        check(library in depends, f"glyphdemo depends on {library}: {depends.strip()}")
    section = run(["dpkg-deb", "-f", debs["glyphdemo"], "Section"]).stdout.strip()
    check(section == "education", f"glyphdemo's section: {section}")


def check_lintian(debs, scratch):
    # lintian leaves folders of its own in its temporary folder: one inside ours, removed with it.
    temporary = os.path.join(scratch, "lintian-tmp")
    os.mkdir(temporary)
    result = run(["lintian", "--display-info", *debs.values()],
                 env=dict(os.environ, TMPDIR=temporary))
    tags = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:", "I:")]
    for line in tags:
        print("lintian:", line)
    errors = [line for line in tags if line.startswith("E:")]
    # lintian exits 1 when it reports an error, 2 and more when it could not check.
    check(result.returncode in (0, 1), f"lintian ran: {result.returncode} {result.stderr.strip()}")
    check(not errors, f"lintian reports no error: {errors}")


def check_installed(debs, source, scratch):
    """dpkg -i, a run from /usr/bin, dpkg -r; only as root in CI, on no glyphdemo of the machine's."""
    if os.environ.get("CI") != "true" or os.geteuid() != 0:
        print("not root in CI: dpkg -i and dpkg -r skipped")
        return
    if run(["dpkg-query", "-W", "glyphdemo"]).returncode == 0:
        check(False, "glyphdemo is installed on this machine already; not replacing it")
        return
    result = run(["dpkg", "-i", *debs.values()])
    try:
        check(result.returncode == 0, f"dpkg -i: {result.stdout}{result.stderr}")
        check(walk("/usr/bin/glyphdemo", source, scratch) == 11,
              "the installed program writes 11 screenshots")
        check(run(["man", "-w", "glyphdemo"]).stdout.strip().endswith("man6/glyphdemo.6.gz"),
              "man finds the installed manual page")
    finally:
        result = run(["dpkg", "-r", "glyphdemo-dev", "glyphdemo"])
    check(result.returncode == 0, f"dpkg -r: {result.stdout}{result.stderr}")
    for path in ("/usr/bin/glyphdemo", "/usr/libexec/glyphdemo", "/usr/include/glyphdemo",
                 "/usr/share/doc/glyphdemo", "/usr/share/man/man6/glyphdemo.6.gz",
                 "/usr/share/applications/glyphdemo.desktop"):
        check(not os.path.exists(path), f"dpkg -r leaves no {path}")


def main():
    build, source = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="glyphdemo-deb-") as scratch:
        packages = os.path.join(scratch, "packages")
        result = run(["cpack", "-G", "DEB", "-B", packages,
                      "--config", os.path.join(build, "CPackConfig.cmake")], cwd=build)
        check(result.returncode == 0, f"cpack: {result.stdout}{result.stderr}")
        debs = {}
        for deb in glob.glob(os.path.join(packages, "*.deb")):
            debs[run(["dpkg-deb", "-f", deb, "Package"]).stdout.strip()] = deb
        check(sorted(debs) == ["glyphdemo", "glyphdemo-dev"], f"the packages: {sorted(debs)}")
        if sorted(debs) == ["glyphdemo", "glyphdemo-dev"]:
            check_control(debs)
            check_unpacked(debs, source, scratch)
            check_lintian(debs, scratch)
            check_installed(debs, source, scratch)
    return report("debian_package")


if __name__ == "__main__":
    sys.exit(main())
