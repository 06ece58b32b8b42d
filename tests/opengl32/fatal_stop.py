"""The fatal stop of the real cube-viewer.exe under Wine, brought about by a stand-in opengl32.dll
beside it: exit status 2, the report's first line, a trace in which every frame of the program's
own code names the call in progress, and the calls that the stand-in saw.

Usage: fatal_stop.py CASE --wine-run W --folders F --addr2line A --objdump O --sources S
F holds a folder per stand-in flavour, each with cube-viewer.exe and opengl32.dll, and
core-names.txt; S is the source tree, whose lines the trace's frames must name."""
import argparse
import functools
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

CONTEXT = ["wglChoosePixelFormat", "wglSetPixelFormat", "wglCreateContext",
           "wglMakeCurrent context"]


def lookups(names):
    return [f"wglGetProcAddress {name}" for name in names]


def literal(lines):
    return [re.escape(line) for line in lines]


def cases(core_names):
    """Per case: the stand-in's flavour; the report's text, as a regular expression; the calls
    that the stand-in logs, as regular expressions (a named group must match the same text as
    the one of that name in the report's text); and a function that a frame of the program must
    make the call in progress in, with what it must call."""
    none = ("none", "glAccum", literal(CONTEXT + lookups(["glAccum"])), ("main", "startUp"))
    return {
        "none": none,
        "gl11": ("gl11", "glActiveTexture",
                 literal(CONTEXT + lookups(["glAccum", "glActiveTexture"])), ("main", "startUp")),
        "core": ("core", r"GetClientRect\((?P<window>\d+)\) failed",
                 literal(["replaced an import"] + CONTEXT + lookups(core_names)
                         + ["wglSwapBuffers"]) + [r"resizing window (?P<window>\d+)"],
                 ("WndProc", "stopOnFailedClientQuery")),
        "nowindow": ("nowindow", r"CreateWindowExW failed \(error \d+\)",
                     literal(["refused a window"]), ("main", "startUp")),
        "long-path": none,
    }


FRAME = re.compile(r"  #(\d+) (\S+)\+0x([0-9a-f]+) \(linked at 0x([0-9a-f]+)\)")
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype"}


class Checks:
    def __init__(self):
        self.failed = 0

    def fail(self, text):
        print(f"FAIL: {text}", flush=True)
        self.failed += 1


def bare_name(function):
    """The identifier of a demangled function: no return type, scope, template or parameters."""
    name = function.replace("(anonymous namespace)", "")
    depth, end = 0, len(name)
    for i, c in enumerate(name):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == "(" and depth == 0:
            end = i
            break
    name = name[:end]
    while name.endswith(">"):
        depth, i = 0, len(name) - 1
        while i >= 0:
            depth += {">": 1, "<": -1}.get(name[i], 0)
            if depth == 0:
                break
            i -= 1
        name = name[:i]
    found = re.search(r"[A-Za-z_]\w*$", name)
    return found.group(0) if found else function


def calls(text, callee):
    """Whether a source line calls callee, or, with no callee known, makes some call."""
    if callee:
        return re.search(rf"\b{re.escape(callee)}\s*[(<]", text) is not None
    return any(name not in KEYWORDS for name in re.findall(r"\b([A-Za-z_]\w*)\s*\(", text))


def resolve(addr2line, exe, addresses):
    """Per address, its chain of (function, file, line), innermost first, inlined calls included."""
    output = subprocess.run([addr2line, "-a", "-f", "-C", "-i", "-e", exe, *addresses],
                            check=True, capture_output=True, text=True).stdout.splitlines()
    chains, i = [], 0
    while i < len(output):
        if re.fullmatch(r"0x[0-9a-f]+", output[i]):
            chains.append([])
            i += 1
            continue
        function, place = output[i], output[i + 1]
        located = re.match(r"(.*):(\d+)", place)
        chains[-1].append((function, located.group(1) if located else place,
                           int(located.group(2)) if located else 0))
        i += 2
    return chains


@functools.cache
def source_lines(path):
    return Path(path).read_text().splitlines()


def source_line(path, number):
    lines = source_lines(path)
    return lines[number - 1] if 0 < number <= len(lines) else ""


def check_trace(checks, options, exe, report, must_call):
    """Every frame shows module+offset; frames of the executable resolve to calls in progress."""
    lines = report.splitlines()[1:]
    if not lines or lines[0] != "calls in progress, innermost first:":
        checks.fail("no trace of the calls in progress follows the first line")
        return
    frames = []
    for index, line in enumerate(lines[1:]):
        match = FRAME.fullmatch(line)
        if not match or int(match.group(1)) != index:
            checks.fail(f"frame {index} is not '  #{index} module+0xOFFSET (linked at 0xADDRESS)'"
                        f": '{line}'")
            return
        frames.append((match.group(2), int(match.group(3), 16), int(match.group(4), 16)))
    headers = subprocess.run([options.objdump, "-p", exe], check=True, capture_output=True,
                             text=True).stdout
    image_base = int(re.search(r"^ImageBase\s+([0-9a-fA-F]+)", headers, re.M).group(1), 16)
    ours = [f for f in frames if f[0].lower() == "cube-viewer.exe"]
    if not ours:
        checks.fail("no frame in cube-viewer.exe")
        return
    for module, offset, linked in ours:
        if linked != image_base + offset:
            checks.fail(f"{module}+0x{offset:x}: linked at 0x{linked:x}, not image base + offset")
    chains = iter(resolve(options.addr2line, exe, [hex(f[2]) for f in ours]))
    sources = Path(options.sources).resolve()
    # The innermost frame is the fatal stop taking the trace; each frame further out must call the
    # function of the frame inside it, and each inlined function the one inlined into it.
    callee, seen = "CaptureStackBackTrace", []
    print("== program frames resolved, innermost first:")
    for index, (module, offset, linked) in enumerate(frames):
        if module.lower() != "cube-viewer.exe":
            callee = None  # a frame of the system: what it was called by is not known here
            continue
        chain = next(chains)
        print(f"  #{index} 0x{linked:x}: "
              + " | ".join(f"{bare_name(f)} {Path(p).name}:{n}" for f, p, n in chain))
        ours_inside = [Path(p).resolve().is_relative_to(sources) for f, p, n in chain]
        if any(ours_inside) and not ours_inside[0]:
            checks.fail(f"#{index} 0x{linked:x} reaches the program's code but names "
                        f"{chain[0][0]} at {Path(chain[0][1]).name}:{chain[0][2]} as the call "
                        f"in progress")
        for (function, path, number), ours in zip(chain, ours_inside):
            if function == "??" or number == 0:
                checks.fail(f"#{index} 0x{linked:x} does not resolve to a function and a line")
            elif ours:
                text = source_line(path, number)
                if not calls(text, callee):
                    checks.fail(f"#{index} {function} at {Path(path).name}:{number} does not call "
                                f"{callee or 'anything'}: '{text.strip()}'")
                seen.append((bare_name(function), text))
            callee = bare_name(function)
    caller, wanted = must_call
    if not any(name == caller and calls(text, wanted) for name, text in seen):
        checks.fail(f"no frame of {caller} at a line that calls {wanted}")


def long_folder(top):
    """A new folder in top whose Windows path (Wine's Z: drive) is longer than MAX_PATH, 260."""
    folder = top
    while len("Z:" + str(folder)) <= 281:
        folder = folder / ("f" * 60)
    folder.mkdir(parents=True)
    return folder


def run(options):
    core_names = Path(options.folders, "core-names.txt").read_text().split()
    flavour, text, expected_calls, must_call = cases(core_names)[options.case]
    folder = Path(options.folders, flavour)
    checks = Checks()
    top = None
    if options.case == "long-path":
        top = Path(tempfile.mkdtemp(prefix="long-", dir=options.folders))
        made = long_folder(top)
        for name in ("cube-viewer.exe", "opengl32.dll"):
            shutil.copy(folder / name, made / name)
        folder = made
        print(f"== folder of {len('Z:' + str(folder))} characters: {folder}")
    exe = str(folder / "cube-viewer.exe")
    log = folder / "calls.log"
    log.unlink(missing_ok=True)
    try:
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            environment = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="opengl32=n")
            try:
                # Files, not pipes: Wine's services may hold on to a pipe long after the run.
                status = subprocess.run([options.wine_run, exe], stdin=subprocess.DEVNULL,
                                        stdout=out, stderr=err, env=environment,
                                        timeout=40).returncode
            except subprocess.TimeoutExpired:
                status = None
            err.seek(0)
            report = err.read().decode(errors="replace").replace("\r\n", "\n")
        print(f"== standard error:\n{report}", end="")
        if status != 2:
            checks.fail("no exit within 40 s" if status is None else f"exit status {status}, not 2")

        first = report.split("\n", 1)[0]
        found = re.fullmatch(rf"(?:.*[^A-Za-z0-9_])?(?:{text})", first)
        if not found:
            checks.fail(f"the report's first line does not end with /{text}/: '{first}'")
        check_trace(checks, options, exe, report, must_call)

        # Wine's gdi32 queries the pixel format on its own; the scene's gl* calls say nothing here.
        logged = [line for line in log.read_text().splitlines()
                  if line not in ("wglDescribePixelFormat", "wglGetPixelFormat", "gl")
                  ] if log.exists() else None
        matches = [re.fullmatch(e, c) for e, c in zip(expected_calls, logged or [])]
        if logged is None:
            checks.fail("the stand-in opengl32.dll was not loaded (no calls.log)")
        elif len(logged) != len(expected_calls) or not all(matches):
            checks.fail("the calls into opengl32.dll differ from the expected ones:\n  "
                        + "\n  ".join(logged[-10:]))
        else:
            named = found.groupdict() if found else {}
            for match in matches:
                for name, value in match.groupdict().items():
                    if named.get(name) != value:
                        checks.fail(f"'{match.string}' and the report disagree on the {name}")
    finally:
        if top:
            shutil.rmtree(top)
    return checks.failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case")
    for name in ("--wine-run", "--folders", "--addr2line", "--objdump", "--sources"):
        parser.add_argument(name, required=True)
    failed = run(parser.parse_args())
    print(f"{failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
