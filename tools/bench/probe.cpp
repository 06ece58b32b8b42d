// The viewer itself with taps in its Win32 table: the loading pass timed where startUp runs
// it, lookups and presents counted, and presents stopped after a given number when asked.
// Usage: bench-probe [presents]; prints its figures when the viewer ends.
#include "platform/gl_loader.h"
#include "viewer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

long long presentLimit = -1;
long long presents = 0;
bool firstPass = true;
// The first pass: when it began, when each of its lookups began, when it ended.
std::vector<LONGLONG> lookupTimes;
// Whether wglGetProcAddress itself served each lookup of the first pass.
std::vector<bool> servedByWgl;
std::vector<double> repeatedLoads;
LONGLONG firstPeek = 0;
LONGLONG firstPresentEnd = 0;
// What the first pass's message step took: a close taken there would be timed with the pass.
UINT firstPassMessage = 0;
bool firstPassTookMessage = false;
char renderer[128];
char version[128];

LONGLONG now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

double microseconds(LONGLONG ticks) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(ticks) * 1e6 / static_cast<double>(frequency.QuadPart);
}

double timedLoad() {
    const LONGLONG start = now();
    const char* missing = gl::load(gl::lookUp);
    const LONGLONG end = now();
    if (missing) {
        std::fprintf(stderr, "bench-probe: %s not found\n", missing);
        std::exit(2);
    }
    return microseconds(end - start);
}

PROC WINAPI notedGetProcAddress(LPCSTR name) {
    if (firstPass) {
        lookupTimes.push_back(now());
    }
    const PROC address = realWin32.wglGetProcAddress(name);
    if (firstPass) {
        servedByWgl.push_back(gl::isAddress(address));
    }
    return address;
}

// Right after the context becomes current, where startUp's own loading pass runs.
BOOL WINAPI makeCurrentThenLoad(HDC dc, HGLRC context) {
    const BOOL made = realWin32.wglMakeCurrent(dc, context);
    if (context && firstPass) {
        const LONGLONG start = now();
        timedLoad();
        lookupTimes.push_back(now());
        lookupTimes.insert(lookupTimes.begin(), start);
        firstPass = false;
        for (int i = 0; i < 101; ++i) {
            repeatedLoads.push_back(timedLoad());
        }
        using GetString = const GLubyte*(WINAPI*)(GLenum);
        const auto getString = gl::typed<GetString>(gl::addresses[gl::glGetStringIndex]);
        std::snprintf(renderer, sizeof renderer, "%s", getString(GL_RENDERER));
        std::snprintf(version, sizeof version, "%s", getString(GL_VERSION));
    }
    return made;
}

// The first call begins the first frame pass.
BOOL WINAPI notedPeekMessageW(LPMSG message, HWND window, UINT first, UINT last, UINT remove) {
    if (firstPeek != 0) {
        return realWin32.PeekMessageW(message, window, first, last, remove);
    }
    firstPeek = now();
    firstPassTookMessage = realWin32.PeekMessageW(message, window, first, last, remove);
    firstPassMessage = firstPassTookMessage ? message->message : 0;
    return firstPassTookMessage;
}

BOOL WINAPI countedSwapBuffers(HDC dc) {
    ++presents;
    const BOOL swapped =
        presentLimit >= 0 && presents > presentLimit ? TRUE : realWin32.SwapBuffers(dc);
    if (presents == 1) {
        firstPresentEnd = now();
    }
    return swapped;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        presentLimit = std::atoll(argv[1]);
    }
    win32.wglGetProcAddress = notedGetProcAddress;
    win32.wglMakeCurrent = makeCurrentThenLoad;
    win32.PeekMessageW = notedPeekMessageW;
    win32.SwapBuffers = countedSwapBuffers;
    const int status = viewerMain();

    // lookupTimes: pass start, one time per lookup, pass end.
    const auto lookups = static_cast<unsigned>(lookupTimes.size() - 2);
    unsigned slowest = 0;
    for (unsigned i = 1; i < lookups; ++i) {
        if (lookupTimes[i + 2] - lookupTimes[i + 1] >
            lookupTimes[slowest + 2] - lookupTimes[slowest + 1]) {
            slowest = i;
        }
    }
    unsigned wglServed = 0;
    LONGLONG wglTicks = 0;
    for (unsigned i = 0; i < lookups; ++i) {
        if (servedByWgl[i]) {
            ++wglServed;
            wglTicks += lookupTimes[i + 2] - lookupTimes[i + 1];
        }
    }
    std::sort(repeatedLoads.begin(), repeatedLoads.end());
    std::printf("renderer=%s\nversion=%s\n", renderer, version);
    std::printf("entry_points=%u lookups=%u first_load_us=%.1f repeated_load_median_us=%.1f\n",
                static_cast<unsigned>(gl::entryPointCount), lookups,
                microseconds(lookupTimes.back() - lookupTimes.front()),
                repeatedLoads[repeatedLoads.size() / 2]);
    std::printf("slowest_lookup=%s slowest_lookup_us=%.1f\n", gl::names[slowest],
                microseconds(lookupTimes[slowest + 2] - lookupTimes[slowest + 1]));
    std::printf("wgl_served=%u wgl_served_us=%.1f\n", wglServed, microseconds(wglTicks));
    std::printf("first_frame_pass_us=%.1f first_pass_message=",
                microseconds(firstPresentEnd - firstPeek));
    if (firstPassTookMessage) {
        std::printf("0x%04x\n", firstPassMessage);
    } else {
        std::printf("none\n");
    }
    std::printf("presents=%lld forwarded=%lld\n", presents,
                presentLimit >= 0 ? std::min(presents, presentLimit) : presents);
    return status;
}
