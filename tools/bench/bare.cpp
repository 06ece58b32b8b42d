// The viewer's window, context, message step and present around a frame that only clears:
// what the viewer would cost with no scene at all.
#include "platform/gl_loader.h"
#include "viewer.h"

static bool bareFramePass(MSG& message, HDC dc) {
    const bool quit = messageStep(message);
    gl::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    win32.SwapBuffers(dc);
    return quit;
}

int main() {
    HWND window;
    HDC dc;
    HGLRC context;
    startUp(window, dc, context);
    MSG message = {};
    bool quit = false;
    while (!quit) {
        quit = bareFramePass(message, dc);
    }
    tearDown(window, dc, context);
    return 0;
}
