// Drives cube-viewer.exe from another process, as a user or another program would.
// Usage: e2e-driver wait-window | client W H | minimize | restore | close
//          act on the window found by class and title; print what they find.
//        e2e-driver case <name> <cube-viewer.exe>
//          start the viewer, check one behaviour of it, print a summary line.
// Exits 0 on success, 1 on failure.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <iterator>

namespace {

constexpr wchar_t viewerClass[] = L"BrenuOpenGL!--Class";
constexpr wchar_t viewerTitle[] = L"Brenu OpenGL!";

HANDLE startedProcess = nullptr; // the viewer a case started, ended if the case fails
bool summaryOpen = false;        // a case's summary line is half printed

[[noreturn]] void fail(const char* format, ...) {
    if (summaryOpen) {
        std::printf("FAILED\n");
        std::fflush(stdout);
    }
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs("e2e-driver: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputs("\n", stderr);
    va_end(arguments);
    if (startedProcess) {
        TerminateProcess(startedProcess, 1);
    }
    std::exit(1);
}

// Waits up to seconds for the viewer's window.
HWND waitWindow(double seconds) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    for (;;) {
        if (HWND window = FindWindowW(viewerClass, viewerTitle)) {
            return window;
        }
        if (GetTickCount64() > end) {
            fail("no window of class \"BrenuOpenGL!--Class\" titled \"Brenu OpenGL!\" appeared");
        }
        Sleep(20);
    }
}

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

// How much wider and taller the outer rectangle is than the client area, for the window's styles.
SIZE frameOf(HWND window) {
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// Sets the outer size so that the client area becomes width by height, and waits for it.
void setClientSize(HWND window, int width, int height) {
    const SIZE frame = frameOf(window);
    SetWindowPos(window, nullptr, 0, 0, width + frame.cx, height + frame.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int i = 0; i < 250; ++i) {
        RECT client;
        GetClientRect(window, &client);
        if (client.right == width && client.bottom == height) {
            return;
        }
        Sleep(20);
    }
    fail("the client area did not take the size asked for within 5 s");
}

// ---- Cases: the driver starts the viewer itself and works only on that process's window.

double now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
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

// Runs a call that blocks until the viewer answers (a SetWindowPos or ShowWindow on another
// thread's window is a sent message), failing if it takes longer than seconds.
void within(double seconds, const char* what, std::function<void()> call) {
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* parameter) -> DWORD {
            (*static_cast<std::function<void()>*>(parameter))();
            return 0;
        },
        &call, 0, nullptr);
    if (!thread) {
        fail("CreateThread failed with error %lu", GetLastError());
    }
    if (WaitForSingleObject(thread, static_cast<DWORD>(seconds * 1000)) != WAIT_OBJECT_0) {
        fail("%s did not return within %g s: the viewer does not answer", what, seconds);
    }
    CloseHandle(thread);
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
    // The viewer runs in a job that ends it when the driver ends, however (a test timeout too).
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
    Search search = {viewer.process.dwProcessId, nullptr};
    for (;;) {
        EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            break;
        }
        DWORD status = 0;
        if (GetExitCodeProcess(viewer.process.hProcess, &status) && status != STILL_ACTIVE) {
            fail("the viewer ended with exit status %lu before its window appeared", status);
        }
        if (now() - begin > 30) {
            fail("no window of class \"BrenuOpenGL!--Class\" titled \"Brenu OpenGL!\" of "
                 "process %lu appeared within 30 s",
                 viewer.process.dwProcessId);
        }
        Sleep(10);
    }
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
    DWORD status = 0;
    GetExitCodeProcess(viewer.process.hProcess, &status);
    if (status != STILL_ACTIVE) {
        fail("the viewer ended with exit status %lu %s", status, when);
    }
    if (!IsWindow(viewer.window)) {
        fail("the viewer's window is gone %s", when);
    }
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(viewer.window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result)) {
        fail("the viewer did not answer a sent WM_NULL within 10 s %s", when);
    }
}

struct Ending {
    double windowHidden, processEnded; // seconds since the moment given to expectExit
};

// Waits up to seconds for the viewer to end; it must end with exit status 0.
Ending expectExit(const Viewer& viewer, double since, double seconds, const char* after) {
    const double begin = now();
    Ending ending = {-1, -1};
    while (WaitForSingleObject(viewer.process.hProcess, 1) == WAIT_TIMEOUT) {
        if (ending.windowHidden < 0 && !IsWindowVisible(viewer.window)) {
            ending.windowHidden = now() - since;
        }
        if (now() - begin > seconds) {
            fail("the viewer did not end within %g s after %s", seconds, after);
        }
    }
    ending.processEnded = now() - since;
    if (ending.windowHidden < 0) {
        ending.windowHidden = ending.processEnded;
    }
    DWORD status = 0;
    GetExitCodeProcess(viewer.process.hProcess, &status);
    if (status != 0) {
        fail("the viewer ended with exit status %lu after %s, not 0", status, after);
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
    const double begin = now();
    while (!(window ? PostMessageW(window, message, wParam, 0)
                    : PostThreadMessageW(thread, message, wParam, 0))) {
        const DWORD error = GetLastError();
        if (mayBeGone && error == ERROR_INVALID_WINDOW_HANDLE) {
            return false;
        }
        if (error != ERROR_NOT_ENOUGH_QUOTA) {
            fail("posting message 0x%x failed with error %lu", message, error);
        }
        if (now() - begin > 30) {
            fail("the viewer's message queue stayed full for 30 s");
        }
        ++refused;
        Sleep(1);
    }
    return true;
}

SIZE outerSize(HWND window) {
    RECT outer;
    GetWindowRect(window, &outer);
    return {outer.right - outer.left, outer.bottom - outer.top};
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
    within(10, "SetWindowPos", [&] {
        SetWindowPos(viewer.window, nullptr, 0, 0, asked.cx, asked.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
    const SIZE wanted = tracked(asked);
    const SIZE got = outerSize(viewer.window);
    if (got.cx != wanted.cx || got.cy != wanted.cy) {
        fail("asked for %ldx%ld, the outer size is %ldx%ld, not %ldx%ld", asked.cx, asked.cy,
             got.cx, got.cy, wanted.cx, wanted.cy);
    }
    // Wine may grow a window afterwards, from an X event, to keep its client area at least one
    // pixel high; so the client area is compared with the outer size once the two agree.
    const SIZE frame = frameOf(viewer.window);
    for (int i = 0;; ++i) {
        const SIZE outer = outerSize(viewer.window);
        const LONG clientWidth = outer.cx - frame.cx;
        const LONG clientHeight = outer.cy - frame.cy;
        RECT client;
        GetClientRect(viewer.window, &client);
        if (client.right == (clientWidth > 0 ? clientWidth : 0) &&
            client.bottom == (clientHeight > 0 ? clientHeight : 0)) {
            return {client.right, client.bottom};
        }
        if (i == 100) {
            fail("at outer size %ldx%ld the client area is %ldx%ld, not %ldx%ld, after 2 s",
                 outer.cx, outer.cy, client.right, client.bottom, clientWidth, clientHeight);
        }
        Sleep(20);
    }
}

SIZE beyondScreen() {
    return {GetSystemMetrics(SM_CXSCREEN) + 300, GetSystemMetrics(SM_CYSCREEN) + 300};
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
    // Runs for about a second in the given state, checking it all the while.
    const auto keep = [&](bool iconic, const char* when) {
        for (int i = 0; i < 10; ++i) {
            if ((IsIconic(viewer.window) != FALSE) != iconic) {
                fail("the window is %s %s", iconic ? "not minimised" : "minimised", when);
            }
            expectRunning(viewer, when);
            Sleep(100);
        }
    };
    within(10, "ShowWindow(SW_MINIMIZE)", [&] { ShowWindow(viewer.window, SW_MINIMIZE); });
    keep(true, "after SW_MINIMIZE");
    within(10, "ShowWindow(SW_RESTORE)", [&] { ShowWindow(viewer.window, SW_RESTORE); });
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
    while (WaitForSingleObject(viewer.process.hProcess, 1) == WAIT_TIMEOUT) {
        const bool iconic = IsIconic(viewer.window);
        if (!iconic && IsWindow(viewer.window) && minimised >= 0) {
            fail("the viewer went on past the WM_QUIT: it took the SC_RESTORE posted after it");
        }
        if (iconic && minimised < 0) {
            minimised = now() - begin;
        }
        if (now() - begin > 180) {
            fail("the viewer did not end within 180 s after WM_QUIT behind %u messages", before);
        }
    }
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

// The i-th size of a resize storm: a sweep from 0x0 to past the screen's size.
SIZE stormSize(int i, SIZE beyond) {
    return {(i * 97) % (beyond.cx + 1), (i * 61) % (beyond.cy + 1)};
}

// One-shot: count outer sizes of a storm on the viewer's window, one SetWindowPos each.
void storm(HWND window, int count) {
    const SIZE beyond = beyondScreen();
    const double begin = now();
    for (int i = 0; i < count; ++i) {
        const SIZE size = stormSize(i, beyond);
        SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    std::printf("storm of %d resizes in %.3f s\n", count, now() - begin);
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
        within(10, "SetWindowPos", [&] {
            accepted += SetWindowPos(viewer.window, nullptr, 0, 0, size.cx, size.cy, flags) ? 1 : 0;
        });
        DWORD status = 0;
        GetExitCodeProcess(viewer.process.hProcess, &status);
        if (i < calls / 2 && status != STILL_ACTIVE) {
            fail("the viewer ended with exit status %lu before the WM_CLOSE", status);
        }
    }
    const double storm = now() - begin;
    const Ending ending = expectExit(viewer, closePosted, 10, "a WM_CLOSE amid resizes");
    std::printf("%d resizes in %.3f s, %d accepted, WM_CLOSE after %d; process ended %.3f s "
                "after WM_CLOSE\n",
                calls, storm, accepted, calls / 2, ending.processEnded);
}

int oneShot(int argc, char** argv) {
    const char* command = argv[1];
    HWND window = waitWindow(20);
    if (std::strcmp(command, "wait-window") == 0) {
        printWindow(window);
    } else if (std::strcmp(command, "client") == 0 && argc == 4) {
        setClientSize(window, std::atoi(argv[2]), std::atoi(argv[3]));
        printWindow(window);
    } else if (std::strcmp(command, "minimize") == 0) {
        ShowWindow(window, SW_MINIMIZE);
    } else if (std::strcmp(command, "restore") == 0) {
        ShowWindow(window, SW_RESTORE);
    } else if (std::strcmp(command, "storm") == 0 && argc == 3) {
        storm(window, std::atoi(argv[2]));
    } else if (std::strcmp(command, "close") == 0) {
        PostMessageW(window, WM_CLOSE, 0, 0);
    } else {
        fail("unknown command");
    }
    return 0;
}

struct Case {
    const char* name;
    void (*run)(const Viewer&);
};

constexpr Case cases[] = {
    {"window", windowCase},
    {"resize", resizeCase},
    {"minimize-restore", minimizeRestoreCase},
    {"close", closeCase},
    {"quit-message", quitMessageCase},
    {"flood", floodCase},
    {"quit-under-load", quitUnderLoadCase},
    {"resize-storm-close", resizeStormCloseCase},
};

int runCase(const char* name, const char* path) {
    for (const Case& c : cases) {
        if (std::strcmp(c.name, name) == 0) {
            const Viewer viewer = start(path);
            std::printf("%s: window after %.3f s; ", name, viewer.windowAfter);
            summaryOpen = true;
            c.run(viewer);
            return 0;
        }
    }
    fail("unknown case %s", name);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fail("usage: e2e-driver wait-window | client W H | minimize | restore | close | "
             "storm N | case <name> <cube-viewer.exe>");
    }
    if (std::strcmp(argv[1], "case") == 0) {
        if (argc != 4) {
            fail("usage: e2e-driver case <name> <cube-viewer.exe>");
        }
        return runCase(argv[2], argv[3]);
    }
    return oneShot(argc, argv);
}
