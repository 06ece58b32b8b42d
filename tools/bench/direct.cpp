// The viewer's frame with no loader: its window, pixel format, context, scene state and message
// step, and every OpenGL call made straight into opengl32.dll's exports through the import
// library. The rate that the viewer's own calls can reach at best.
#include "platform/win32_fatal.h"
#include "viewer.h"

#include <GL/gl.h>

// Takes over the resize alone, once GlInitialized is true, because WndProc would set the viewport
// through the loader's table, which this program never fills. Earlier resizes and all other
// messages go on to WndProc, which returns 0 for a WM_SIZE while the flag is false.
static LRESULT CALLBACK directWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_SIZE || !GlInitialized) {
        return WndProc(window, message, wParam, lParam);
    }
    RECT client;
    // The rectangle is unset until the query succeeds, so a failure stops here before its values
    // can reach glViewport.
    if (!win32.GetClientRect(window, &client)) {
        fatalStop("GetClientRect failed");
    }
    glViewport(0, 0, client.right, client.bottom);
    return 0;
}

// The class must be registered before the window is created from its name. Creation already sends
// messages to directWndProc, with GlInitialized still false. The 400 by 400 size includes the
// frame, so the client area is smaller.
static HWND createWindow() {
    const HINSTANCE instance = win32.GetModuleHandleW(nullptr);
    const wchar_t className[] = L"BrenuOpenGL!--Class";
    const WNDCLASSEXW windowClass = {
        .cbSize = sizeof windowClass,
        .style = CS_VREDRAW | CS_HREDRAW,
        .lpfnWndProc = directWndProc,
        .cbClsExtra = 0,
        .cbWndExtra = 0,
        .hInstance = instance,
        .hIcon = win32.LoadIconW(nullptr, IDI_APPLICATION),
        .hCursor = win32.LoadCursorW(nullptr, IDC_ARROW),
        .hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
        .lpszMenuName = nullptr,
        .lpszClassName = className,
        .hIconSm = win32.LoadIconW(nullptr, IDI_APPLICATION),
    };
    win32.RegisterClassExW(&windowClass);
    return win32.CreateWindowExW(0, className, L"Brenu OpenGL!", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 CW_USEDEFAULT, CW_USEDEFAULT, 400, 400, nullptr, nullptr, instance,
                                 nullptr);
}

// The order is fixed: the device context needs its pixel format before a rendering context can be
// created from it, and OpenGL calls need that context to be current.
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

// Must run before the first frame: OpenGL transforms a light's position by the modelview matrix of
// the moment, which is still the identity here. The light thus stays fixed to the viewer while the
// cube is turned. The fourth coordinate, 0, makes it a direction and not a point.
static void setSceneState() {
    const GLfloat ambient[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat position[] = {-5.0f, 5.0f, 10.0f, 0.0f};
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_LIGHTING);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
}

static void drawDirectScene() {
    // In each face row 0 is the normal and rows 1 to 4 are the corners, counter-clockwise seen
    // from outside.
    static constexpr GLfloat faces[6][5][3] = {
        {{0, 0, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{0, 0, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
        {{0, 1, 0}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
        {{0, -1, 0}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{1, 0, 0}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
        {{-1, 0, 0}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
    };
    glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Depths from 1 to 10 are visible. The cube's centre lies at depth 3 and its corners about
    // 1.73 from it, so the turned cube stays between about 1.27 and 4.73.
    glFrustum(-1.0, 1.0, -1.0, 1.0, 1.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    // Starting from the identity keeps the rotations from adding up over frames. The last call
    // acts on the vertices first: a turn about y, then about x, then the move away.
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -3.0f);
    glRotatef(40.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(40.0f, 0.0f, 1.0f, 0.0f);
    glBegin(GL_QUADS);
    for (const auto& face : faces) {
        glNormal3f(face[0][0], face[0][1], face[0][2]);
        for (int corner = 1; corner <= 4; ++corner) {
            glVertex3f(face[corner][0], face[corner][1], face[corner][2]);
        }
    }
    glEnd();
}

// A quit is only reported after the frame, so the pass that meets it still draws and presents.
static bool directFramePass(MSG& message, HDC dc) {
    const bool quit = messageStep(message);
    drawDirectScene();
    win32.SwapBuffers(dc);
    return quit;
}

// The context must be current before the scene state is set, and the flag must be true before the
// window is shown. The loop runs at least one pass, and tearDown follows the last one, while the
// handles are still needed by no further frame.
int main() {
    const HWND window = createWindow();
    HDC dc;
    HGLRC context;
    createContext(window, dc, context);
    // Where the viewer's loading pass ends: from here its WM_SIZE sets the viewport.
    GlInitialized = true;
    setSceneState();
    win32.ShowWindow(window, SW_SHOWDEFAULT);
    win32.UpdateWindow(window);
    MSG message = {};
    bool quit = false;
    while (!quit) {
        quit = directFramePass(message, dc);
    }
    tearDown(window, dc, context);
    return 0;
}
