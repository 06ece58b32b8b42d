// Drives a running cube-viewer.exe from another process, as a user or another program would.
// Usage: e2e-driver <command> [arguments]; prints what it finds, exits 0 on success, 1 on failure.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr wchar_t viewerClass[] = L"BrenuOpenGL!--Class";
constexpr wchar_t viewerTitle[] = L"Brenu OpenGL!";

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "e2e-driver: %s\n", what);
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

// Sets the outer size so that the client area becomes width by height, and waits for it.
void setClientSize(HWND window, int width, int height) {
    RECT wanted = {0, 0, width, height};
    AdjustWindowRectEx(&wanted, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, wanted.right - wanted.left, wanted.bottom - wanted.top,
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

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fail("usage: e2e-driver wait-window | client W H | minimize | restore | close");
    }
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
    } else if (std::strcmp(command, "close") == 0) {
        PostMessageW(window, WM_CLOSE, 0, 0);
    } else {
        fail("unknown command");
    }
    return 0;
}
