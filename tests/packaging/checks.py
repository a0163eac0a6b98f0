"""What the tests of the installed program share: checks that are counted, not stopped at;
commands run with empty input and their output kept; the example scripts walked and the manual
pages' examples run, as a reader of the installed documentation would run them."""
import glob
import os
import re
import shutil
import subprocess
import tempfile
import textwrap

FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


def run(args, timeout=300, **kwargs):
    kwargs.setdefault("stdin", subprocess.DEVNULL)
    return subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kwargs)


def without_display():
    """The environment with no display for a window to open on."""
    return {key: value for key, value in os.environ.items()
            if key not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}


def walk_examples(program, examples, scratch):
    """Runs the installed example scripts as their headers say, each in a folder of its own: the
    sample walk writes its 11 screenshots into out/, the window's script its GIF; both end with
    the program, exit code 0."""
    work = tempfile.mkdtemp(dir=scratch)
    os.mkdir(os.path.join(work, "out"))
    result = run([program, "--headless", "--script", os.path.join(examples, "sample.script")],
                 cwd=work)
    check(result.returncode == 0 and result.stderr == "",
          f"{program} walks sample.script to the end: {result.returncode} {result.stderr}")
    pictures = glob.glob(os.path.join(work, "out/*.png"))
    check(len(pictures) == 11, f"the sample walk writes 11 screenshots: {len(pictures)}")
    result = run([program, "--headless", "--script", os.path.join(examples, "window.script")],
                 cwd=work)
    recording = os.path.join(work, "window.gif")
    check(result.returncode == 0 and os.path.isfile(recording) and os.path.getsize(recording) > 0,
          f"{program} runs window.script to the end: {result.returncode} {result.stderr}")


def render_manual(page):
    """The page as man shows it to a reader (UTF-8, wide enough that no line wraps)."""
    env = dict(os.environ, MANWIDTH="200", LANG="C.UTF-8")
    env.pop("LC_ALL", None)
    return run(["man", "--warnings", "-l", page], env=env)


def check_manual_page(page):
    """The page renders without a warning and man-db's index finds its NAME line; mandoc's
    checker, where it is installed, finds nothing. The rendered text."""
    name = os.path.basename(page)
    result = render_manual(page)
    check(result.returncode == 0 and result.stderr == "",
          f"man -l renders {name} without warnings: {result.stderr.strip()}")
    result = run(["lexgrog", page])
    check(result.returncode == 0, f"lexgrog reads the NAME of {name}: {result.stdout.strip()}")
    if shutil.which("mandoc"):
        result = run(["mandoc", "-Tlint", "-Wwarning", page])
        check(result.returncode == 0, f"mandoc -Tlint {name}: {result.stdout}{result.stderr}")
    return render_manual(page).stdout


def manual_examples(rendered):
    """The shell commands of the EXAMPLES section, as a reader copies them: each run of lines
    set in deeper than the section's prose, dedented."""
    lines = rendered.splitlines()
    if "EXAMPLES" not in lines:
        return []
    blocks, block = [], []
    for line in lines[lines.index("EXAMPLES") + 1:]:
        if line and not line.startswith(" "):
            break  # the next section
        if line.startswith(" " * 8):
            block.append(line)
        elif block:
            blocks.append(textwrap.dedent("\n".join(block)) + "\n")
            block = []
    return blocks


def check_manual_examples(rendered, name, bin_dir, doc_dir, scratch):
    """Runs each example of a rendered page in a folder of its own, with `bin_dir` first on PATH
    and the page's documentation folder taken to be `doc_dir`: each must end with code 0 and
    nothing on stderr."""
    examples = manual_examples(rendered)
    check(examples, f"{name} has examples")
    for example in examples:
        script = re.sub(r"/\S*/share/doc/glyphdemo(?=/)", doc_dir, example)
        work = tempfile.mkdtemp(dir=scratch)
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"])
        result = run(["sh", "-e", "-c", script], cwd=work, env=env)
        check(result.returncode == 0 and result.stderr == "",
              f"the example of {name} runs to a clean end ({result.returncode}):\n{script}"
              f"{result.stderr}")


def report(name):
    """Prints the outcome; the process exit code."""
    print(f"{name}: " + (f"{len(FAILURES)} checks failed" if FAILURES else "every check passed"))
    return 1 if FAILURES else 0
