// Counts the frames that a window presents, from outside its process. The X DAMAGE extension
// reports each drawing request as one run of rectangles on each window watched. A present draws
// into the X window that Wine makes inside the top-level for OpenGL, and damages that child and
// then the top-level by the child's area. When Wine paints the window's frame itself (unmanaged
// windows), it damages the child too, but the top-level by more than the child's area.
// Usage:
//   frame-counter rate NAME WARMUP SECONDS  frames per second after a warm-up
//   frame-counter frames NAME COUNT         seconds that COUNT frames take
//   frame-counter first NAME                wall-clock times a new window shows, first presents
//   frame-counter total NAME                frames of a new window until it is destroyed
//   frame-counter trace NAME SECONDS        every damage report of a new window
// NAME is the window's title, or its X id as 0x...; "new" modes print "ready" once they watch.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static Display* display;
static int damageBase;
static Window top;       // the named window
static Window drawing;   // its child that OpenGL presents into, once there is one
static XRectangle drawn; // the child's last reported damage, not yet matched on the top-level

static void fail(const char* what) {
    fprintf(stderr, "frame-counter: %s\n", what);
    exit(1);
}

static double seconds(clockid_t clock) {
    struct timespec now;
    clock_gettime(clock, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// Windows vanish while they are looked at; that is no reason to stop.
static int ignoreError(Display* where, XErrorEvent* error) {
    (void)where;
    (void)error;
    return 0;
}

static int isNamed(Window window, const char* name) {
    if (strncmp(name, "0x", 2) == 0) {
        return window == (Window)strtoul(name, NULL, 16);
    }
    char* title = NULL;
    const int match = XFetchName(display, window, &title) && title && strcmp(title, name) == 0;
    if (title) {
        XFree(title);
    }
    return match;
}

static Window findNamed(Window top, const char* name) {
    if (isNamed(top, name)) {
        return top;
    }
    Window root, parent, *children = NULL;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, top, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            found = findNamed(children[i], name);
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

// Creating the damage object reports a window that is already on screen once, all of it; that
// report is no drawing and is dropped.
static void damage(Window window) {
    XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
    XEvent event;
    while (XCheckTypedWindowEvent(display, window, damageBase + XDamageNotify, &event)) {
    }
}

static void watchDrawing(Window window) {
    drawing = window;
    damage(window);
}

// The named window's damage, its destruction and the child made for OpenGL, which may be there.
static void watch(Window window) {
    top = window;
    XSelectInput(display, window, StructureNotifyMask | SubstructureNotifyMask);
    damage(window);
    Window root, parent, *children = NULL;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && count > 0) {
        watchDrawing(children[0]);
    }
    if (children) {
        XFree(children);
    }
}

// The next event, or 0 once the monotonic deadline has passed. A child that the named window
// gets is the one OpenGL presents into, and is watched from then on.
static int nextEvent(XEvent* event, double deadline) {
    while (!XPending(display)) {
        const double left = deadline - seconds(CLOCK_MONOTONIC);
        if (left <= 0) {
            return 0;
        }
        struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, left > 1 ? 1000 : (int)(left * 1000) + 1);
    }
    XNextEvent(display, event);
    if (event->type == CreateNotify && top && event->xcreatewindow.parent == top && !drawing) {
        watchDrawing(event->xcreatewindow.window);
    }
    return 1;
}

// The last report of one drawing request on the window given; a request clipped to several
// rectangles sends more.
static int isDamage(const XEvent* event, Window window) {
    const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)event;
    return window && event->type == damageBase + XDamageNotify && damage->drawable == window &&
           !damage->more;
}

// A drawing into the child that damages the top-level by no more than it: a present, or the
// client area's first painting, which the showing makes.
static int isFrame(const XEvent* event) {
    const XRectangle area = ((const XDamageNotifyEvent*)event)->area;
    if (isDamage(event, drawing)) {
        drawn = area;
        return 0;
    }
    if (!isDamage(event, top) || drawn.width == 0) {
        return 0;
    }
    const int frame = area.width == drawn.width && area.height == drawn.height;
    drawn.width = drawn.height = 0;
    return frame;
}

// Watches the top-level windows that appear from now on until one has the name.
static Window newWindow(const char* name) {
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);
    const double deadline = seconds(CLOCK_MONOTONIC) + 60;
    XEvent event;
    while (nextEvent(&event, deadline)) {
        Window candidate = 0;
        if (event.type == CreateNotify) {
            candidate = event.xcreatewindow.window;
            XSelectInput(display, candidate, PropertyChangeMask);
        } else if (event.type == PropertyNotify && event.xproperty.atom == XA_WM_NAME) {
            candidate = event.xproperty.window;
        }
        if (candidate && isNamed(candidate, name)) {
            XSelectInput(display, root, NoEventMask);
            watch(candidate);
            return candidate;
        }
    }
    fail("no such window appeared within 60 s");
    return 0;
}

static Window existingWindow(const char* name) {
    const double deadline = seconds(CLOCK_MONOTONIC) + 20;
    for (;;) {
        const Window window = findNamed(DefaultRootWindow(display), name);
        if (window) {
            watch(window);
            return window;
        }
        if (seconds(CLOCK_MONOTONIC) > deadline) {
            fail("no such window within 20 s");
        }
        struct timespec pause = {0, 20000000};
        nanosleep(&pause, NULL);
    }
}

static void report(long frames, double elapsed) {
    printf("frames=%ld seconds=%.3f fps=%.1f\n", frames, elapsed, (double)frames / elapsed);
}

static void rate(const char* name, double warmup, double length) {
    existingWindow(name);
    const double start = seconds(CLOCK_MONOTONIC) + warmup;
    XEvent event;
    while (nextEvent(&event, start)) {
    }
    long frames = 0;
    while (nextEvent(&event, start + length)) {
        frames += isFrame(&event);
    }
    report(frames, length);
}

static void frames(const char* name, long count) {
    existingWindow(name);
    const double start = seconds(CLOCK_MONOTONIC);
    long counted = 0;
    XEvent event;
    while (counted < count && nextEvent(&event, start + 3600)) {
        counted += isFrame(&event);
    }
    report(counted, seconds(CLOCK_MONOTONIC) - start);
}

// Showing the window paints its client area once before the first present.
static void first(const char* name) {
    newWindow(name);
    double shown = 0;
    XEvent event;
    while (nextEvent(&event, seconds(CLOCK_MONOTONIC) + 60)) {
        if (!isFrame(&event)) {
            continue;
        }
        if (shown == 0) {
            shown = seconds(CLOCK_REALTIME);
        } else {
            printf("shown=%.6f first=%.6f\n", shown, seconds(CLOCK_REALTIME));
            return;
        }
    }
    fail("no frame within 60 s");
}

static void total(const char* name) {
    const Window window = newWindow(name);
    long frames = 0;
    XEvent event;
    while (nextEvent(&event, seconds(CLOCK_MONOTONIC) + 600)) {
        frames += isFrame(&event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
            break;
        }
    }
    printf("frames=%ld\n", frames);
}

static void trace(const char* name, double length) {
    newWindow(name);
    const double start = seconds(CLOCK_MONOTONIC);
    XEvent event;
    while (nextEvent(&event, start + length)) {
        if (event.type == damageBase + XDamageNotify) {
            const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)&event;
            printf("%.6f drawable=0x%lx area=%d,%d,%ux%u geometry=%ux%u more=%d\n",
                   seconds(CLOCK_MONOTONIC) - start, damage->drawable, damage->area.x,
                   damage->area.y, damage->area.width, damage->area.height, damage->geometry.width,
                   damage->geometry.height, damage->more);
        }
    }
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fail("usage: frame-counter rate|frames|first|total|trace NAME [arguments]");
    }
    display = XOpenDisplay(NULL);
    if (!display) {
        fail("cannot open the display");
    }
    int errorBase;
    if (!XDamageQueryExtension(display, &damageBase, &errorBase)) {
        fail("the X server has no DAMAGE extension");
    }
    int major, minor;
    XDamageQueryVersion(display, &major, &minor);
    XSetErrorHandler(ignoreError);
    const char* mode = argv[1];
    if (strcmp(mode, "rate") == 0 && argc == 5) {
        rate(argv[2], atof(argv[3]), atof(argv[4]));
    } else if (strcmp(mode, "frames") == 0 && argc == 4) {
        frames(argv[2], atol(argv[3]));
    } else if (strcmp(mode, "first") == 0) {
        first(argv[2]);
    } else if (strcmp(mode, "total") == 0) {
        total(argv[2]);
    } else if (strcmp(mode, "trace") == 0 && argc == 4) {
        trace(argv[2], atof(argv[3]));
    } else {
        fail("unknown mode or wrong arguments");
    }
    XCloseDisplay(display);
    return 0;
}
