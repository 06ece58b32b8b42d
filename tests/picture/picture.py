"""Shared helpers of the picture checks: the scene's maths, the viewer under Wine, screen grabs."""
import math
import os
import subprocess
import sys
import tempfile
import time

# ---- The scene, as the viewer sets it up ----------------------------------------------------


def rotation(degrees, axis):
    """The 3x3 matrix of glRotatef about a unit axis."""
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    x, y, z = axis
    return [
        [x * x * (1 - c) + c, x * y * (1 - c) - z * s, x * z * (1 - c) + y * s],
        [y * x * (1 - c) + z * s, y * y * (1 - c) + c, y * z * (1 - c) - x * s],
        [z * x * (1 - c) - y * s, z * y * (1 - c) + x * s, z * z * (1 - c) + c],
    ]


def multiply(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def normalise(v):
    length = math.sqrt(sum(c * c for c in v))
    return [c / length for c in v]


# Model-view: translate(0, 0, -3) . rotate(40, x) . rotate(40, y).
TURN = multiply(rotation(40, (1, 0, 0)), rotation(40, (0, 1, 0)))
SHIFT = (0.0, 0.0, -3.0)
# Given while the model-view was the identity, so fixed in eye space.
LIGHT = normalise((-5.0, 5.0, 10.0))
LIGHT_AMBIENT, LIGHT_DIFFUSE = 0.5, 1.0
GLOBAL_AMBIENT = 0.2
MATERIAL_AMBIENT, MATERIAL_DIFFUSE, MATERIAL_EMISSION = 0.2, 0.8, 0.0

# The three faces in view, by outward normal (which is also the face's centre on a cube of +-1).
FACES = {"top": (0, 1, 0), "lower left": (-1, 0, 0), "lower right": (0, 0, 1)}
CORNERS = [(x, y, z) for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)]


def to_eye(point):
    return [a + b for a, b in zip(apply(TURN, point), SHIFT)]


def to_window(point, width, height):
    """Window position (x right, y down from the client area's top) of a model-space point.

    glFrustum(-1, 1, -1, 1, 1, 10) maps an eye point to NDC (x / -z, y / -z), and the viewport
    (0, 0, width, height) maps NDC onto the client area, y up."""
    x, y, z = to_eye(point)
    ndc_x, ndc_y = x / -z, y / -z
    return (ndc_x + 1) * width / 2, height - (ndc_y + 1) * height / 2


def cosine(normal):
    """N.L with N the eye-space normal (the rotation alone turns normals) and L the light."""
    return sum(a * b for a, b in zip(apply(TURN, normal), LIGHT))


def face_level(normal):
    """The 8-bit grey level of OpenGL's lighting equation for a face, default material."""
    colour = (MATERIAL_EMISSION + GLOBAL_AMBIENT * MATERIAL_AMBIENT
              + LIGHT_AMBIENT * MATERIAL_AMBIENT
              + max(cosine(normal), 0.0) * LIGHT_DIFFUSE * MATERIAL_DIFFUSE)
    return round(min(max(colour, 0.0), 1.0) * 255)


def silhouette(width, height):
    """Predicted (left, top, right, bottom) of the cube's outline, in window pixels."""
    points = [to_window(corner, width, height) for corner in CORNERS]
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


# ---- Waiting --------------------------------------------------------------------------------


def wait_for(seconds, what, condition, pause=0.01):
    """Tries condition until it yields a true value, at most seconds; yields that value.

    Raises TimeoutError saying what it waited for if it has not."""
    end = time.monotonic() + seconds
    while not (result := condition()):
        if time.monotonic() > end:
            raise TimeoutError(f"waited {seconds} s for {what}")
        time.sleep(pause)
    return result


def run(command, seconds):
    """Runs a command to its end, at most seconds; yields its exit status and its output."""
    # Wine's helper processes (winedevice) outlive their starter and inherit its descriptors,
    # so no pipe is handed to a command: one would never see its end.
    with tempfile.TemporaryFile() as output:
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=output,
                                   stderr=subprocess.STDOUT)
        try:
            wait_for(seconds, f"{' '.join(map(str, command))} to end",
                     lambda: process.poll() is not None)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        output.seek(0)
        return process.returncode, output.read()


# ---- Images ---------------------------------------------------------------------------------


class Image:
    """An RGB picture, 3 bytes a pixel, rows from the top."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def patch(self, cx, cy, radius):
        """The pixels of a square patch centred on the pixel that holds (cx, cy)."""
        px, py = int(cx), int(cy)
        return [self.pixel(x, y) for y in range(py - radius, py + radius + 1)
                for x in range(px - radius, px + radius + 1)]

    def bounds(self, background, tolerance=8):
        """(left, top, right, bottom) edges of the pixels unlike the background, or None."""
        left, top, right, bottom = self.width, self.height, -1, -1
        row_bytes = self.width * 3
        plain_row = bytes(background) * self.width
        for y in range(self.height):
            row = self.data[y * row_bytes:(y + 1) * row_bytes]
            if row == plain_row:
                continue
            unlike = [x for x in range(self.width)
                      if max(abs(row[3 * x + c] - background[c]) for c in range(3)) > tolerance]
            if unlike:
                left, right = min(left, unlike[0]), max(right, unlike[-1])
                top, bottom = min(top, y), y
        if right < 0:
            return None
        return left, top, right + 1, bottom + 1

    def largest_difference(self, other):
        if (self.width, self.height) != (other.width, other.height):
            return 255
        return max(abs(a - b) for a, b in zip(self.data, other.data))


def parse_ppm(blob):
    """A binary PPM (P6, maxval 255) as an Image."""
    fields, position = [], 0
    while len(fields) < 4:
        while blob[position:position + 1].isspace():
            position += 1
        if blob[position:position + 1] == b"#":
            position = blob.index(b"\n", position)
            continue
        end = position
        while not blob[end:end + 1].isspace():
            end += 1
        fields.append(blob[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not an 8-bit P6 picture")
    width, height = int(fields[1]), int(fields[2])
    return Image(width, height, blob[position + 1:position + 1 + width * height * 3])


def grab_screen():
    status, blob = run(["import", "-window", "root", "-depth", "8", "ppm:-"], 30)
    if status != 0:
        raise RuntimeError(f"import: exit status {status}: {blob.decode(errors='replace')}")
    return parse_ppm(blob)


def crop(image, x, y, width, height):
    rows = [image.data[((y + row) * image.width + x) * 3:((y + row) * image.width + x + width) * 3]
            for row in range(height)]
    return Image(width, height, b"".join(rows))


# ---- Checks ---------------------------------------------------------------------------------


class Checks:
    """Prints each check as it goes and remembers whether any failed."""

    def __init__(self):
        self.failed = 0

    def expect(self, condition, text):
        print(("ok    " if condition else "FAIL  ") + text, flush=True)
        self.failed += not condition
        return condition


def is_mid_grey(pixel):
    return all(126 <= channel <= 129 for channel in pixel)


def check_picture(checks, image, label):
    """Background, the three lit faces and the outline of a picture of width x height.

    Yields the measured outline, or None."""
    w, h = image.width, image.height
    corners = [image.pixel(x, y) for x in (2, w - 3) for y in (2, h - 3)]
    checks.expect(all(is_mid_grey(p) for p in corners),
                  f"{label}: background near the corners is mid grey: {corners}")
    for name, normal in FACES.items():
        x, y = to_window(normal, w, h)
        expected = face_level(normal)
        pixels = image.patch(x, y, 2)
        levels = [c for p in pixels for c in p]
        checks.expect(all(abs(c - expected) <= 2 for c in levels),
                      f"{label}: {name} face {normal} at ({x:.1f}, {y:.1f}), cosine "
                      f"{cosine(normal):.3f}: predicted {expected}, measured "
                      f"{min(levels)}..{max(levels)} (mean {sum(levels) / len(levels):.1f})")
    predicted = silhouette(w, h)
    measured = image.bounds(corners[0])
    if not checks.expect(measured is not None, f"{label}: the cube is drawn"):
        return None
    # The outline follows from the cube's centre on the viewport's centre: a shifted, mis-sized
    # or unstretched viewport moves its edges.
    checks.expect(all(abs(a - b) <= 1.5 for a, b in zip(predicted, measured)),
                  f"{label}: outline (left, top, right, bottom) predicted "
                  f"({', '.join(f'{v:.1f}' for v in predicted)}), measured {measured}, "
                  f"around the cube's centre at {to_window((0, 0, 0), w, h)}")
    return measured


# ---- The viewer under Wine ------------------------------------------------------------------


class Viewer:
    """cube-viewer.exe started under Wine; killed on leaving the block unless it was closed."""

    def __init__(self, wine_run, viewer, driver):
        self.wine_run, self.driver_exe = wine_run, driver
        if not os.environ.get("DISPLAY"):
            raise RuntimeError("DISPLAY is not set: run under tools/test or after cube_start_xvfb")
        # No pipe to Wine, as in run().
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen([wine_run, viewer], stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        try:
            x, y, w, h = self.client()

            def drawn():
                image = crop(grab_screen(), x, y, w, h)
                return image.bounds(image.pixel(0, 0)) is not None

            # The window shows, blank, before its first frame is drawn.
            wait_for(10, "the first frame: a client area of more than one colour", drawn)
        except BaseException:
            self.__exit__()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.seek(0)
        if output := self.log.read().decode(errors="replace").strip():
            print(f"the viewer's output:\n{output}")
        self.log.close()

    def driver(self, *command, check=True):
        """Runs one driver command; yields the fields of the window line it prints."""
        status, output = run([self.wine_run, self.driver_exe, *map(str, command)], 30)
        text = output.decode(errors="replace")
        if check and status != 0:
            raise RuntimeError(f"e2e-driver {' '.join(map(str, command))}: exit status {status}: {text.strip()}")
        fields = dict(item.split("=", 1) for item in text.split() if "=" in item)
        return {key: [int(v) for v in value.split(",")] for key, value in fields.items()}

    def running(self):
        return self.process.poll() is None

    def client(self):
        return self.driver("wait-window")["client"]

    def grab(self):
        """The client area as it shows on the screen, once two grabs in a row agree."""
        x, y, w, h = self.client()
        grabs = [None]

        def settled():
            grabs.append(crop(grab_screen(), x, y, w, h))
            return grabs[-2] is not None and grabs[-2].data == grabs[-1].data

        wait_for(10, f"the picture of the {w}x{h} client area to settle (two grabs alike)",
                 settled, pause=0.2)
        return grabs[-1]

    def close(self, checks):
        self.driver("close")
        wait_for(10, "the viewer to end after close", lambda: not self.running())
        checks.expect(self.process.returncode == 0,
                      f"the viewer ends with exit status 0 on close: {self.process.returncode}")


def main(cases):
    """Runs the case named by argv[1] with the paths of wine-run, cube-viewer.exe, e2e-driver.exe;
    or, given list, prints the names of the cases, one a line."""
    if sys.argv[1:] == ["list"]:
        print("\n".join(cases))
        return
    name, wine_run, viewer, driver = sys.argv[1:5]
    checks = Checks()
    started = time.monotonic()
    with Viewer(wine_run, viewer, driver) as running:
        cases[name](checks, running)
        if running.running():
            running.close(checks)
        else:
            checks.expect(False, "the viewer is still running at the end")
    print(f"{name}: {checks.failed} failed, {time.monotonic() - started:.1f} s")
    sys.exit(1 if checks.failed else 0)
