/*
 * Fills addresses from names by shared index; a typed call needs its slot filled by load first.
 */
#include "gl_loader.h"

#include <cstdint>

namespace gl {

const char* const names[entryPointCount] = {
#define CUBE_GL_NAME(name) #name,
    CUBE_GL_CORE_ENTRY_POINTS(CUBE_GL_NAME, CUBE_GL_NAME)
#undef CUBE_GL_NAME
};

PROC addresses[entryPointCount];
HMODULE library;

bool isAddress(PROC answer) {
    const auto value = reinterpret_cast<std::intptr_t>(answer);
    // Null, the plain failure answer, falls in the rejected -1 to 3 too.
    return value < -1 || value > 3;
}

PROC lookUp(const char* name) {
    PROC address = win32.wglGetProcAddress(name);
    if (isAddress(address)) {
        return address;
    }
    // A failed load leaves library null, so the next fallback tries again.
    if (!library) {
        library = win32.LoadLibraryA("opengl32.dll");
    }
    return library ? win32.GetProcAddress(library, name) : nullptr;
}

const char* load(Lookup lookup) {
    for (unsigned i = 0; i < entryPointCount; ++i) {
        addresses[i] = lookup(names[i]);
        if (!addresses[i]) {
            return names[i];
        }
    }
    return nullptr;
}

} // namespace gl
