// Remote control of a running cube-viewer.exe, one command a run, as a user or another program
// would act on its window: for tools/run, the benchmark and the picture checks.
#include "window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace e2e;

// The client rectangle always starts at 0,0, so its right and bottom are its width and height;
// ClientToScreen supplies its place on the screen. Both groups therefore print as left, top,
// width, height in pixels.
void printWindow(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    RECT outer;
    GetWindowRect(window, &outer);
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(window, &process);
    std::printf("window=%llu thread=%lu process=%lu client=%ld,%ld,%ld,%ld outer=%ld,%ld,%ld,%ld\n",
                static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(window)), thread,
                process, origin.x, origin.y, client.right, client.bottom, outer.left, outer.top,
                outer.right - outer.left, outer.bottom - outer.top);
}

// ShowWindow on another process's window waits for that window's thread, so the call runs under a
// bound of 10 s and a viewer that hangs can't hang the command too.
void show(HWND window, int command, const char* what) {
    within(10, what, [&] { ShowWindow(window, command); });
}

// Sets the outer size so that the client area becomes width by height, and waits for it.
void setClientSize(HWND window, int width, int height) {
    // SetWindowPos takes outer sizes, so the frame is added: with a frame of 16x39, a client area
    // of 640x480 needs an outer size of 656x519.
    const SIZE frame = frameOf(window);
    within(10, "SetWindowPos to return", [&] {
        SetWindowPos(window, nullptr, 0, 0, width + frame.cx, height + frame.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
    // Both sides must match exactly. If the system holds the window to another size, such as its
    // minimum width, the wait runs out.
    waitFor(5, "the client area to take the size asked for", [&] {
        const SIZE client = clientSize(window);
        return client.cx == width && client.cy == height;
    });
}

// Resizes the window count times, one SetWindowPos each, along the storm's sweep.
void storm(HWND window, int times) {
    const SIZE beyond = beyondScreen();
    const double begin = now();
    // The bound covers the whole loop, not each call, so a very large count can use it up even
    // while the viewer answers.
    within(120, "a storm of SetWindowPos calls to return", [&] {
        for (int i = 0; i < times; ++i) {
            const SIZE size = stormSize(i, beyond);
            SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    });
    std::printf("storm of %d resizes in %.3f s\n", times, now() - begin);
}

void waitWindowCommand(HWND window, const int*) {
    printWindow(window);
}

void clientCommand(HWND window, const int* counts) {
    setClientSize(window, counts[0], counts[1]);
    printWindow(window);
}

void minimizeCommand(HWND window, const int*) {
    show(window, SW_MINIMIZE, "ShowWindow(SW_MINIMIZE) to return");
    // The state is polled as well, since the return of ShowWindow alone doesn't prove that the
    // window is minimised.
    waitFor(5, "the window to be minimised", [&] { return IsIconic(window) != FALSE; });
}

void maximizeCommand(HWND window, const int*) {
    show(window, SW_MAXIMIZE, "ShowWindow(SW_MAXIMIZE) to return");
    waitFor(5, "the window to be maximised", [&] { return IsZoomed(window) != FALSE; });
    settledClient(window);
    printWindow(window);
}

void restoreCommand(HWND window, const int*) {
    show(window, SW_RESTORE, "ShowWindow(SW_RESTORE) to return");
    // Both states must be clear: a window minimised from the maximised state goes back to
    // maximised on SW_RESTORE, which doesn't satisfy this wait.
    waitFor(5, "the window to be neither minimised nor maximised",
            [&] { return !IsIconic(window) && !IsZoomed(window); });
    settledClient(window);
}

void stormCommand(HWND window, const int* counts) {
    storm(window, counts[0]);
}

// Posts the message and returns at once, without waiting for the viewer to end.
void closeCommand(HWND window, const int*) {
    PostMessageW(window, WM_CLOSE, 0, 0);
}

struct Command {
    const char* name;
    // Separate the words by exactly one space, as argumentCount counts the spaces.
    const char* arguments; // as the usage text names them, each a count
    void (*run)(HWND window, const int* counts);
};

// Lookup, argument check and usage text all read this table, so a new command needs only its
// function and a row here. One with more than two arguments also needs a larger counts array in
// main.
constexpr Command commands[] = {
    {.name = "wait-window", .arguments = "", .run = waitWindowCommand},
    {.name = "client", .arguments = "W H", .run = clientCommand},
    {.name = "minimize", .arguments = "", .run = minimizeCommand},
    {.name = "maximize", .arguments = "", .run = maximizeCommand},
    {.name = "restore", .arguments = "", .run = restoreCommand},
    {.name = "storm", .arguments = "N", .run = stormCommand},
    {.name = "close", .arguments = "", .run = closeCommand},
};

// One more than the number of spaces, or 0 for an empty text: "W H" gives 2, "N" gives 1.
int argumentCount(const Command& command) {
    int words = *command.arguments ? 1 : 0;
    for (const char* c = command.arguments; *c; ++c) {
        words += *c == ' ';
    }
    return words;
}

[[noreturn]] void failWithUsage() {
    std::fputs("usage: e2e-driver", stderr);
    for (const Command& command : commands) {
        std::fprintf(stderr, "%s %s%s%s", &command == commands ? "" : " |", command.name,
                     *command.arguments ? " " : "", command.arguments);
    }
    std::fputs("\n  acts on the window of class \"BrenuOpenGL!--Class\" titled \"Brenu OpenGL!\";"
               " wait-window,\n  client and maximize print the window as they leave it\n",
               stderr);
    std::exit(1);
}

// A count from 0 to 100,000, or -1.
int parseCount(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be a number: "12x" leaves end at the x and gives -1. An empty text needs
    // its own test because end then also points at the terminator. A number too big for long comes
    // back as LONG_MAX or LONG_MIN, which the range rejects.
    return *text != '\0' && *end == '\0' && value >= 0 && value <= 100000 ? static_cast<int>(value)
                                                                          : -1;
}

} // namespace

int main(int argc, char** argv) {
    reportFailuresAs("e2e-driver");
    for (const Command& command : commands) {
        // Without a command every row is skipped, and control reaches the usage text below the
        // loop, as it does for an unknown name.
        if (argc < 2 || std::strcmp(argv[1], command.name) != 0) {
            continue;
        }
        int counts[2] = {};
        // This check must come before the parsing loop, as it keeps i - 2 inside counts.
        if (argc != 2 + argumentCount(command)) {
            failWithUsage();
        }
        for (int i = 2; i < argc; ++i) {
            if ((counts[i - 2] = parseCount(argv[i])) < 0) {
                failWithUsage();
            }
        }
        // The search starts only once the arguments have passed, so a mistyped command fails at
        // once instead of after up to 20 s. The condition stores the handle as it tests it.
        HWND window = nullptr;
        waitFor(20, "a window of class \"BrenuOpenGL!--Class\" titled \"Brenu OpenGL!\"",
                [&] { return (window = FindWindowW(viewerClass, viewerTitle)) != nullptr; });
        command.run(window, counts);
        return 0;
    }
    failWithUsage();
}
