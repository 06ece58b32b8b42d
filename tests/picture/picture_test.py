"""The viewer's picture, read back from the X display: one case per run, named by argv[1]."""
import time

import picture

# Client sizes: square, twice as wide as tall, twice as tall as wide, small and large.
SIZES = [(400, 400), (600, 300), (300, 600), (160, 120), (1000, 760)]

# Resizes of the storm, from 0x0 to past the screen's size, all made by one driver process.
STORM = 300
FINAL = (500, 350)


def first(checks, viewer):
    image = viewer.grab()
    print(f"default client area {image.width}x{image.height}")
    picture.check_picture(checks, image, "default window")


def aspect(bounds):
    left, top, right, bottom = bounds
    return (right - left) / (bottom - top)


def sizes(checks, viewer):
    outlines = {}
    for w, h in SIZES:
        viewer.driver("client", w, h)
        outlines[w, h] = picture.check_picture(checks, viewer.grab(), f"{w}x{h}")
    square = outlines[400, 400]
    for size, stretch in (((600, 300), 2.0), ((300, 600), 0.5)):
        if square and outlines[size]:
            ratio = aspect(outlines[size]) / aspect(square)
            checks.expect(abs(ratio / stretch - 1) < 0.04,
                          f"{size[0]}x{size[1]}: outline width/height is {ratio:.3f} times that "
                          f"of the square one (expected {stretch})")


def minimised_and_back(checks, viewer, before, seconds):
    viewer.driver("minimize")
    checks.expect(viewer.client()[2:] == [0, 0], "minimised: the client area is 0x0")
    time.sleep(seconds)  # minimised for that long, the frame loop running
    viewer.driver("restore")
    checks.expect(viewer.running(), "the viewer runs after minimise and restore")
    after = viewer.grab()
    checks.expect(before.largest_difference(after) <= 1,
                  f"after minimise and restore the picture is as before (largest difference "
                  f"{before.largest_difference(after)})")


def steady(checks, viewer):
    before = viewer.grab()
    minimised_and_back(checks, viewer, before, 1)
    time.sleep(3)
    later = viewer.grab()
    checks.expect(before.largest_difference(later) <= 1,
                  f"3 s of frames later the picture is as before (largest difference "
                  f"{before.largest_difference(later)})")


def storm(checks, viewer):
    viewer.driver("storm", STORM)
    checks.expect(viewer.running(), "the viewer runs through the resize storm")
    viewer.driver("client", *FINAL)
    image = viewer.grab()
    picture.check_picture(checks, image, f"{FINAL[0]}x{FINAL[1]} after the storm")
    minimised_and_back(checks, viewer, image, 3)


def maximised(checks, viewer):
    before, area = viewer.grab(), viewer.client()
    screen = picture.grab_screen()
    # With no taskbar the work area is the whole screen; the frame hangs off its edges.
    x, y, w, h = viewer.driver("maximize")["client"]
    checks.expect(x == 0 and w == screen.width and y > 0 and y + h == screen.height,
                  f"maximised: the client area {w}x{h} at ({x}, {y}) spans the "
                  f"{screen.width}x{screen.height} screen below the caption")
    picture.check_picture(checks, viewer.grab(), f"maximised {w}x{h}")
    viewer.driver("restore")
    restored = viewer.client()
    checks.expect(restored == area, f"restored: the client area is {restored}, as before {area}")
    after = viewer.grab()
    picture.check_picture(checks, after, "restored")
    checks.expect(before.largest_difference(after) <= 1,
                  f"restored, the picture is as before maximising (largest difference "
                  f"{before.largest_difference(after)})")


if __name__ == "__main__":
    picture.main({"first": first, "sizes": sizes, "steady": steady, "storm": storm,
                  "maximised": maximised})
