/*
 * Builds the constant system table and a separate, replaceable copy.
 */
#include "win32_api.h"

const Win32Api realWin32 = {
#define CUBE_WIN32_ENTRY(name) &::name,
    CUBE_WIN32_CALLS(CUBE_WIN32_ENTRY)
#undef CUBE_WIN32_ENTRY
};

Win32Api win32 = realWin32;
