// The viewer's own functions, reached by the tests through src/main.cpp built with main renamed.
#pragma once

#include "platform/win32_api.h"

extern bool GlInitialized;
LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void startUp(HWND& window, HDC& dc, HGLRC& context);
bool framePass(MSG& message, HDC dc);
void tearDown(HWND window, HDC dc, HGLRC context);
void drawScene();
void drawCube();
int viewerMain();
