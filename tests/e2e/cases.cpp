// The end-to-end cases: each starts cube-viewer.exe itself, works only on that process's window,
// checks one behaviour of it and prints a summary line. CTest runs one case a run.
// Usage: e2e-cases list | e2e-cases <case> <cube-viewer.exe>
// Exits 0 on success, 1 on failure.
#include "window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

using namespace e2e;

HANDLE startedProcess = nullptr; // the viewer a case started, ended if the case fails
bool summaryOpen = false;        // a case's summary line is half printed

void endCase() {
    if (summaryOpen) {
        std::printf("FAILED\n");
        std::fflush(stdout);
    }
    if (startedProcess) {
        TerminateProcess(startedProcess, 1);
    }
}

struct Viewer {
    PROCESS_INFORMATION process;
    HWND window;
    DWORD thread; // the window's thread, which runs the frame loop
    double windowAfter;
};

struct Search {
    DWORD process;
    HWND found;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM parameter) {
    auto& search = *reinterpret_cast<Search*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[64] = {};
    wchar_t title[64] = {};
    if (process == search.process && GetClassNameW(window, name, 64) &&
        std::wcscmp(name, viewerClass) == 0 && GetWindowTextW(window, title, 64) &&
        std::wcscmp(title, viewerTitle) == 0) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

DWORD exitStatus(const Viewer& viewer) {
    DWORD status = 0;
    GetExitCodeProcess(viewer.process.hProcess, &status);
    return status;
}

bool ended(const Viewer& viewer) {
    return WaitForSingleObject(viewer.process.hProcess, 0) == WAIT_OBJECT_0;
}

Viewer start(const char* path) {
    wchar_t widePath[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH)) {
        fail("the path %s is too long", path);
    }
    wchar_t commandLine[MAX_PATH + 2];
    std::swprintf(commandLine, MAX_PATH + 2, L"\"%ls\"", widePath);
    // The viewer's standard error is ours, so that a fatal stop's report shows in the test log.
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // The viewer runs in a job that ends it when the cases program ends, however (a test timeout
    // too).
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!job ||
        !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        fail("could not make a job to run the viewer in: error %lu", GetLastError());
    }
    Viewer viewer = {};
    const double begin = now();
    if (!CreateProcessW(widePath, commandLine, nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &viewer.process)) {
        fail("could not start %s: error %lu", path, GetLastError());
    }
    startedProcess = viewer.process.hProcess;
    if (!AssignProcessToJobObject(job, viewer.process.hProcess)) {
        fail("could not put the viewer in its job: error %lu", GetLastError());
    }
    ResumeThread(viewer.process.hThread);
    Search search = {.process = viewer.process.dwProcessId, .found = nullptr};
    waitFor(30, "a window of class \"BrenuOpenGL!--Class\" titled \"Brenu OpenGL!\" of the viewer",
            [&] {
                EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
                if (!search.found && ended(viewer)) {
                    fail("the viewer ended with exit status %lu before its window appeared",
                         exitStatus(viewer));
                }
                return search.found != nullptr;
            });
    viewer.windowAfter = now() - begin;
    viewer.window = search.found;
    viewer.thread = GetWindowThreadProcessId(viewer.window, nullptr);
    if (viewer.thread != viewer.process.dwThreadId) {
        fail("the window belongs to thread %lu, not to the viewer's first thread %lu",
             viewer.thread, viewer.process.dwThreadId);
    }
    return viewer;
}

// The viewer is still running, its window is there, and it answers a sent message: it takes
// sent messages in its frame loop's PeekMessageW, so an answer shows the loop still runs.
void expectRunning(const Viewer& viewer, const char* when) {
    if (ended(viewer)) {
        fail("the viewer ended with exit status %lu %s", exitStatus(viewer), when);
    }
    if (!IsWindow(viewer.window)) {
        fail("the viewer's window is gone %s", when);
    }
    within(10, "the viewer to answer a sent WM_NULL",
           [&] { SendMessageW(viewer.window, WM_NULL, 0, 0); });
}

struct Ending {
    double windowHidden, processEnded; // seconds since the moment given to expectExit
};

// Waits up to seconds for the viewer to end; it must end with exit status 0.
Ending expectExit(const Viewer& viewer, double since, double seconds, const char* after) {
    char what[160];
    std::snprintf(what, sizeof what, "the viewer to end after %s", after);
    Ending ending = {.windowHidden = -1, .processEnded = -1};
    waitFor(seconds, what, [&] {
        if (ending.windowHidden < 0 && !IsWindowVisible(viewer.window)) {
            ending.windowHidden = now() - since;
        }
        return ended(viewer);
    });
    ending.processEnded = now() - since;
    if (ending.windowHidden < 0) {
        ending.windowHidden = ending.processEnded;
    }
    if (exitStatus(viewer) != 0) {
        fail("the viewer ended with exit status %lu after %s, not 0", exitStatus(viewer), after);
    }
    startedProcess = nullptr;
    return ending;
}

// Posts WM_CLOSE, then expects the viewer to end within 10 s; prints when.
void closeAndExpectExit(const Viewer& viewer) {
    const double posted = now();
    PostMessageW(viewer.window, WM_CLOSE, 0, 0);
    const Ending ending = expectExit(viewer, posted, 10, "WM_CLOSE");
    std::printf("window hidden %.3f s, process ended %.3f s after WM_CLOSE\n", ending.windowHidden,
                ending.processEnded);
}

void expectEqual(const char* what, unsigned long long got, unsigned long long wanted) {
    if (got != wanted) {
        fail("%s is 0x%llx, not 0x%llx", what, got, wanted);
    }
}

// Posts to the window, or to the thread when window is null. A full queue refuses a post
// (Windows keeps at most 10,000 per queue): then it waits for the viewer to take some, and
// counts the refusal. Yields false if the window is gone and mayBeGone, else fails.
bool post(HWND window, DWORD thread, UINT message, WPARAM wParam, unsigned& refused,
          bool mayBeGone = false) {
    bool posted = false;
    waitFor(30, "room in the viewer's message queue", [&] {
        if (window ? PostMessageW(window, message, wParam, 0)
                   : PostThreadMessageW(thread, message, wParam, 0)) {
            return posted = true;
        }
        const DWORD error = GetLastError();
        if (mayBeGone && error == ERROR_INVALID_WINDOW_HANDLE) {
            return true;
        }
        if (error != ERROR_NOT_ENOUGH_QUOTA) {
            fail("posting message 0x%x failed with error %lu", message, error);
        }
        ++refused;
        return false;
    });
    return posted;
}

// What the system makes of an outer size asked for: within the window's tracking limits.
SIZE tracked(SIZE asked) {
    const auto clamp = [](LONG value, int low, int high) {
        return value < low ? low : value > high ? high : value;
    };
    return {clamp(asked.cx, GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CXMAXTRACK)),
            clamp(asked.cy, GetSystemMetrics(SM_CYMINTRACK), GetSystemMetrics(SM_CYMAXTRACK))};
}

// Resizes through a bounded SetWindowPos; then the outer size must be the tracked one and the
// client area the rest of it inside the frame. Yields the client area's size.
SIZE resize(const Viewer& viewer, SIZE asked) {
    within(10, "SetWindowPos to return", [&] {
        SetWindowPos(viewer.window, nullptr, 0, 0, asked.cx, asked.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
    const SIZE wanted = tracked(asked);
    const SIZE got = outerSize(viewer.window);
    // Where the tracked size leaves no client row, Wine may already have grown the window by the
    // one row it keeps, from an X event that can come before SetWindowPos returns.
    const bool grown = wanted.cy <= frameOf(viewer.window).cy && got.cy == wanted.cy + 1;
    if (got.cx != wanted.cx || (got.cy != wanted.cy && !grown)) {
        fail("asked for %ldx%ld, the outer size is %ldx%ld, not %ldx%ld", asked.cx, asked.cy,
             got.cx, got.cy, wanted.cx, wanted.cy);
    }
    return settledClient(viewer.window);
}

void windowCase(const Viewer& viewer) {
    expectRunning(viewer, "after its window appeared");
    if (!IsWindowVisible(viewer.window)) {
        fail("the window is not visible");
    }
    const SIZE outer = outerSize(viewer.window);
    if (outer.cx != 400 || outer.cy != 400) {
        fail("the outer size is %ldx%ld, not 400x400", outer.cx, outer.cy);
    }
    // The system adds WS_CLIPSIBLINGS to every top-level window, and WS_EX_WINDOWEDGE to one
    // with a sizing border; the rest is what the viewer asked for.
    expectEqual("GWL_STYLE", static_cast<ULONG_PTR>(GetWindowLongPtrW(viewer.window, GWL_STYLE)),
                WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPSIBLINGS);
    expectEqual("GWL_EXSTYLE",
                static_cast<ULONG_PTR>(GetWindowLongPtrW(viewer.window, GWL_EXSTYLE)),
                WS_EX_WINDOWEDGE);
    expectEqual("GetAncestor(GA_PARENT)",
                reinterpret_cast<ULONG_PTR>(GetAncestor(viewer.window, GA_PARENT)),
                reinterpret_cast<ULONG_PTR>(GetDesktopWindow()));
    expectEqual("GetWindow(GW_OWNER)",
                reinterpret_cast<ULONG_PTR>(GetWindow(viewer.window, GW_OWNER)), 0);
    expectEqual("GetMenu", reinterpret_cast<ULONG_PTR>(GetMenu(viewer.window)), 0);
    expectEqual("GCL_STYLE", GetClassLongPtrW(viewer.window, GCL_STYLE), CS_HREDRAW | CS_VREDRAW);
    expectEqual("GCL_CBCLSEXTRA", GetClassLongPtrW(viewer.window, GCL_CBCLSEXTRA), 0);
    expectEqual("GCL_CBWNDEXTRA", GetClassLongPtrW(viewer.window, GCL_CBWNDEXTRA), 0);
    std::printf("as created; ");
    closeAndExpectExit(viewer);
}

void resizeCase(const Viewer& viewer) {
    const SIZE sizes[] = {{0, 0}, {1, 1}, {640, 480}, beyondScreen(), {300, 200}, {400, 400}};
    const double begin = now();
    std::printf("client areas");
    for (const SIZE& size : sizes) {
        const SIZE client = resize(viewer, size);
        expectRunning(viewer, "after a resize");
        std::printf(" %ldx%ld", client.cx, client.cy);
    }
    std::printf(" in %.3f s; ", now() - begin);
    closeAndExpectExit(viewer);
}

void minimizeRestoreCase(const Viewer& viewer) {
    // Runs for a second in the given state, checking it all the while.
    const auto keep = [&](bool iconic, const char* when) {
        for (const double end = now() + 1; now() < end; Sleep(100)) {
            if ((IsIconic(viewer.window) != FALSE) != iconic) {
                fail("the window is %s %s", iconic ? "not minimised" : "minimised", when);
            }
            expectRunning(viewer, when);
        }
    };
    within(10, "ShowWindow(SW_MINIMIZE) to return",
           [&] { ShowWindow(viewer.window, SW_MINIMIZE); });
    keep(true, "after SW_MINIMIZE");
    within(10, "ShowWindow(SW_RESTORE) to return", [&] { ShowWindow(viewer.window, SW_RESTORE); });
    keep(false, "after SW_RESTORE");
    const SIZE outer = outerSize(viewer.window);
    if (outer.cx != 400 || outer.cy != 400) {
        fail("after SW_RESTORE the outer size is %ldx%ld, not 400x400", outer.cx, outer.cy);
    }
    std::printf("ran 1 s minimised, 1 s restored; ");
    closeAndExpectExit(viewer);
}

void closeCase(const Viewer& viewer) {
    expectRunning(viewer, "after its window appeared");
    closeAndExpectExit(viewer);
}

void quitMessageCase(const Viewer& viewer) {
    expectRunning(viewer, "after its window appeared");
    const double posted = now();
    if (!PostThreadMessageW(viewer.thread, WM_QUIT, 7, 0)) {
        fail("PostThreadMessageW failed with error %lu", GetLastError());
    }
    const Ending ending = expectExit(viewer, posted, 10, "WM_QUIT with code 7");
    std::printf("window hidden %.3f s, process ended %.3f s after WM_QUIT with code 7\n",
                ending.windowHidden, ending.processEnded);
}

void floodCase(const Viewer& viewer) {
    expectRunning(viewer, "after its window appeared");
    constexpr unsigned count = 10000;
    unsigned refused = 0;
    const double begin = now();
    for (unsigned i = 0; i < count; ++i) {
        post(viewer.window, 0, WM_USER, i, refused);
    }
    const double posting = now() - begin;
    expectRunning(viewer, "while it drains ordinary messages");
    post(viewer.window, 0, WM_CLOSE, 0, refused);
    const Ending ending = expectExit(viewer, begin, 180, "10,000 messages and WM_CLOSE");
    // One message a frame pass: the window goes only after as many passes as messages before it.
    std::printf("posted %u messages in %.3f s (%u refused by a full queue); window hidden %.3f s, "
                "process ended %.3f s after the first: at most %.3f ms a frame\n",
                count, posting, refused, ending.windowHidden, ending.processEnded,
                ending.windowHidden * 1000 / count);
}

void quitUnderLoadCase(const Viewer& viewer) {
    expectRunning(viewer, "after its window appeared");
    // A minimise command well before the WM_QUIT and a restore right after it: the viewer must
    // be seen minimised, and stay so until its window goes, as it takes nothing after WM_QUIT.
    constexpr unsigned before = 3000;
    unsigned refused = 0;
    const double begin = now();
    for (unsigned i = 0; i < before; ++i) {
        const bool half = i == before / 2;
        post(viewer.window, 0, half ? WM_SYSCOMMAND : WM_USER, half ? SC_MINIMIZE : i, refused);
    }
    post(nullptr, viewer.thread, WM_QUIT, 7, refused);
    post(viewer.window, 0, WM_SYSCOMMAND, SC_RESTORE, refused);
    // More than before it, unless the viewer has already ended at the WM_QUIT.
    unsigned after = 0;
    while (after < 5000 && post(viewer.window, 0, WM_USER, after, refused, true)) {
        ++after;
    }
    const double posted = now() - begin;
    double minimised = -1;
    waitFor(180, "the viewer to end after WM_QUIT behind 3000 messages", [&] {
        const bool iconic = IsIconic(viewer.window);
        if (!iconic && IsWindow(viewer.window) && minimised >= 0) {
            fail("the viewer went on past the WM_QUIT: it took the SC_RESTORE posted after it");
        }
        if (iconic && minimised < 0) {
            minimised = now() - begin;
        }
        return ended(viewer);
    });
    if (minimised < 0) {
        fail("the viewer ended without taking the SC_MINIMIZE posted before the WM_QUIT");
    }
    const Ending ending = expectExit(viewer, begin, 0, "WM_QUIT");
    const double pass = minimised / (before / 2 + 1);
    std::printf("%u messages with SC_MINIMIZE amid, WM_QUIT, SC_RESTORE, %u messages posted in "
                "%.3f s (%u refused by a full queue); minimised at %.3f s (%.3f ms a pass), "
                "never restored; process ended at %.3f s, where taking the %u after WM_QUIT would "
                "have needed about %.1f s more\n",
                before, after, posted, refused, minimised, pass * 1000, ending.processEnded,
                after + 1, pass * (after + 1));
}

void resizeStormCloseCase(const Viewer& viewer) {
    expectRunning(viewer, "after its window appeared");
    constexpr int calls = 400;
    const SIZE beyond = beyondScreen();
    int accepted = 0;
    const double begin = now();
    double closePosted = 0;
    for (int i = 0; i < calls; ++i) {
        if (i == calls / 2) {
            closePosted = now();
            PostMessageW(viewer.window, WM_CLOSE, 0, 0);
        }
        // Every other request is asynchronous, so that resize requests also wait in the queue
        // around the WM_CLOSE.
        const SIZE size = stormSize(i, beyond);
        const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                           (i % 2 ? static_cast<UINT>(SWP_ASYNCWINDOWPOS) : 0u);
        within(10, "SetWindowPos to return", [&] {
            accepted += SetWindowPos(viewer.window, nullptr, 0, 0, size.cx, size.cy, flags) ? 1 : 0;
        });
        if (i < calls / 2 && ended(viewer)) {
            fail("the viewer ended with exit status %lu before the WM_CLOSE", exitStatus(viewer));
        }
    }
    const double storm = now() - begin;
    const Ending ending = expectExit(viewer, closePosted, 10, "a WM_CLOSE amid resizes");
    std::printf("%d resizes in %.3f s, %d accepted, WM_CLOSE after %d; process ended %.3f s "
                "after WM_CLOSE\n",
                calls, storm, accepted, calls / 2, ending.processEnded);
}

struct Case {
    const char* name;
    void (*run)(const Viewer&);
};

constexpr Case cases[] = {
    {.name = "window", .run = windowCase},
    {.name = "resize", .run = resizeCase},
    {.name = "minimize-restore", .run = minimizeRestoreCase},
    {.name = "close", .run = closeCase},
    {.name = "quit-message", .run = quitMessageCase},
    {.name = "flood", .run = floodCase},
    {.name = "quit-under-load", .run = quitUnderLoadCase},
    {.name = "resize-storm-close", .run = resizeStormCloseCase},
};

[[noreturn]] void failWithUsage() {
    std::fputs("usage: e2e-cases list | e2e-cases <case> <cube-viewer.exe>\n  cases:", stderr);
    for (const Case& c : cases) {
        std::fprintf(stderr, " %s", c.name);
    }
    std::fputs("\n", stderr);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    reportFailuresAs("e2e-cases", endCase);
    if (argc == 2 && std::strcmp(argv[1], "list") == 0) {
        for (const Case& c : cases) {
            std::printf("%s\n", c.name);
        }
        return 0;
    }
    for (const Case& c : cases) {
        if (argc == 3 && std::strcmp(argv[1], c.name) == 0) {
            const Viewer viewer = start(argv[2]);
            std::printf("%s: window after %.3f s; ", c.name, viewer.windowAfter);
            summaryOpen = true;
            c.run(viewer);
            return 0;
        }
    }
    failWithUsage();
}
