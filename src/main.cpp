// The cube viewer: one window, one OpenGL context, one lit cube drawn as fast as the
// driver presents it.
#include "platform/gl_loader.h"
#include "platform/win32_api.h"
#include "platform/win32_fatal.h"
#include "viewer.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(WM_DESTROY == 2 && WM_SIZE == 5 && WM_QUIT == 0x12);
static_assert(SW_SHOWDEFAULT == 10 && PM_REMOVE == 1);
static_assert(sizeof(WNDCLASSEXW) == 80 && (CS_VREDRAW | CS_HREDRAW) == 3 && COLOR_BTNFACE == 15);
static_assert((WS_OVERLAPPEDWINDOW | WS_VISIBLE) == 0x10CF0000 && CW_USEDEFAULT == INT32_MIN);
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40 && PFD_TYPE_RGBA == 0 && PFD_MAIN_PLANE == 0);
static_assert((PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER) == 0x25);
static_assert(GL_DEPTH_TEST == 0x0B71 && GL_LEQUAL == 0x0203 && GL_LIGHTING == 0x0B50);
static_assert(GL_LIGHT0 == 0x4000 && GL_AMBIENT == 0x1200 && GL_DIFFUSE == 0x1201 &&
              GL_POSITION == 0x1203);
static_assert(GL_QUADS == 7 && (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) == 0x4100);
static_assert(GL_PROJECTION == 0x1701 && GL_MODELVIEW == 0x1700);

bool GlInitialized = false;

// The fatal stop with a text made of two fixed parts around a number in decimal: no format
// string, and a buffer that always fits.
template <std::size_t beforeSize, std::size_t afterSize>
[[noreturn]] static void stopWithNumber(const char (&before)[beforeSize], std::uint64_t number,
                                        const char (&after)[afterSize]) {
    constexpr std::size_t digits = 20; // of the largest 64-bit number
    char text[beforeSize - 1 + digits + afterSize];
    std::memcpy(text, before, beforeSize - 1);
    char* end = std::to_chars(text + beforeSize - 1, text + beforeSize - 1 + digits, number).ptr;
    std::memcpy(end, after, afterSize);
    fatalStop(text);
}

// The handle as its full pointer-sized value, unsigned.
[[noreturn]] static void stopOnFailedClientQuery(HWND window) {
    stopWithNumber("GetClientRect(", reinterpret_cast<std::uintptr_t>(window), ") failed");
}

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        win32.PostQuitMessage(0);
        return 0;
    }
    if (message == WM_SIZE) {
        if (!GlInitialized) {
            return 0;
        }
        RECT client;
        if (!win32.GetClientRect(window, &client)) {
            stopOnFailedClientQuery(window);
        }
        gl::glViewport(0, 0, client.right, client.bottom);
        return 0;
    }
    return win32.DefWindowProcW(window, message, wParam, lParam);
}

static HWND createWindow() {
    const HINSTANCE instance = win32.GetModuleHandleW(nullptr);
    const wchar_t className[] = L"BrenuOpenGL!--Class";
    WNDCLASSEXW windowClass;
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_VREDRAW | CS_HREDRAW;
    windowClass.lpfnWndProc = WndProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = win32.LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hCursor = win32.LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = className;
    windowClass.hIconSm = win32.LoadIconW(nullptr, IDI_APPLICATION);
    win32.RegisterClassExW(&windowClass);

    const HWND window = win32.CreateWindowExW(
        0, className, L"Brenu OpenGL!", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
        CW_USEDEFAULT, 400, 400, nullptr, nullptr, instance, nullptr);
    // With no window, GetDC would hand out the whole screen's device context.
    if (!window) {
        stopWithNumber("CreateWindowExW failed (error ", win32.GetLastError(), ")");
    }
    return window;
}

static void createContext(HWND window, HDC& dc, HGLRC& context) {
    dc = win32.GetDC(window);
    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 32;
    request.cDepthBits = 24;
    win32.SetPixelFormat(dc, win32.ChoosePixelFormat(dc, &request), &request);
    context = win32.wglCreateContext(dc);
    win32.wglMakeCurrent(dc, context);
}

static void loadOpenGl() {
    if (const char* missing = gl::load(gl::lookUp)) {
        fatalStop(missing);
    }
    GlInitialized = true;
}

static void setSceneState() {
    const GLfloat ambient[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat position[] = {-5.0f, 5.0f, 10.0f, 0.0f}; // w 0: a direction
    gl::glEnable(GL_DEPTH_TEST);
    gl::glDepthFunc(GL_LEQUAL);
    gl::glEnable(GL_LIGHTING);
    gl::glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    gl::glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    gl::glLightfv(GL_LIGHT0, GL_POSITION, position);
    gl::glEnable(GL_LIGHT0);
}

void drawCube() {
    // Per face: the outward normal, then four corners counter-clockwise seen from outside.
    static constexpr GLfloat faces[6][5][3] = {
        {{0, 0, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{0, 0, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
        {{0, 1, 0}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
        {{0, -1, 0}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{1, 0, 0}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
        {{-1, 0, 0}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
    };
    gl::glBegin(GL_QUADS);
    for (const auto& face : faces) {
        gl::glNormal3f(face[0][0], face[0][1], face[0][2]);
        for (int corner = 1; corner <= 4; ++corner) {
            gl::glVertex3f(face[corner][0], face[corner][1], face[corner][2]);
        }
    }
    gl::glEnd();
}

void drawScene() {
    gl::glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
    gl::glClearDepth(1.0);
    gl::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::glMatrixMode(GL_PROJECTION);
    gl::glLoadIdentity();
    gl::glFrustum(-1.0, 1.0, -1.0, 1.0, 1.0, 10.0);
    gl::glMatrixMode(GL_MODELVIEW);
    gl::glLoadIdentity();
    gl::glTranslatef(0.0f, 0.0f, -3.0f);
    gl::glRotatef(40.0f, 1.0f, 0.0f, 0.0f);
    gl::glRotatef(40.0f, 0.0f, 1.0f, 0.0f);
    drawCube();
}

void startUp(HWND& window, HDC& dc, HGLRC& context) {
    window = createWindow();
    createContext(window, dc, context);
    loadOpenGl();
    setSceneState();
    // The creation's WM_SIZE found GlInitialized false, and OpenGL's default viewport is already
    // the client area the context was first made current on. The showing sends a WM_SIZE only
    // when the start-up show state changes the size; coming after GlInitialized, it sets the
    // viewport then.
    win32.ShowWindow(window, SW_SHOWDEFAULT);
    win32.UpdateWindow(window);
}

// Takes one waiting message at most. Yields whether it was WM_QUIT.
bool messageStep(MSG& message) {
    if (!win32.PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        return false;
    }
    const bool quit = message.message == WM_QUIT;
    win32.TranslateMessage(&message);
    win32.DispatchMessageW(&message);
    return quit;
}

// One message at most, one frame always. Yields whether the pass took WM_QUIT.
bool framePass(MSG& message, HDC dc) {
    const bool quit = messageStep(message);
    drawScene();
    win32.SwapBuffers(dc);
    return quit;
}

void tearDown(HWND window, HDC dc, HGLRC context) {
    win32.wglMakeCurrent(nullptr, nullptr);
    win32.ReleaseDC(window, dc);
    win32.wglDeleteContext(context);
    win32.DestroyWindow(window);
}

int main() {
    HWND window;
    HDC dc;
    HGLRC context;
    startUp(window, dc, context);
    MSG message = {};
    bool quit = false;
    while (!quit) {
        quit = framePass(message, dc);
    }
    tearDown(window, dc, context);
    return 0;
}
