// The viewer's own functions: main's three sequences and what they call, declared for main
// and for the programs that test and measure them against the same code.
#pragma once

#include "platform/win32_api.h"

extern bool GlInitialized;

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void drawCube();
void drawScene();

void startUp(HWND& window, HDC& dc, HGLRC& context);
bool messageStep(MSG& message);
bool framePass(MSG& message, HDC dc);
void tearDown(HWND window, HDC dc, HGLRC context);

// main itself, under this name where src/main.cpp is built with main renamed.
int viewerMain();
