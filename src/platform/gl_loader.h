// The OpenGL entry-point loader: one address per core entry point, looked up by name
// through a lookup function that the caller hands in.
#pragma once

#include "gl_entry_points.h"
#include "win32_api.h"

#include <GL/gl.h>

namespace gl {

enum EntryPoint : unsigned {
#define CUBE_GL_INDEX(name) name##Index,
    CUBE_GL_CORE_ENTRY_POINTS(CUBE_GL_INDEX, CUBE_GL_INDEX)
#undef CUBE_GL_INDEX
        entryPointCount
};

extern const char* const names[entryPointCount];
extern PROC addresses[entryPointCount];

// The process's opengl32.dll for the fallback lookup; loaded at its first need, never freed.
extern HMODULE library;

using Lookup = PROC (*)(const char* name);

// Whether a wglGetProcAddress answer is an address: some drivers answer 1, 2, 3 or -1 for a
// name they do not serve.
bool isAddress(PROC answer);

// wglGetProcAddress first, then the exports of opengl32.dll.
PROC lookUp(const char* name);

// Looks every entry point up in byte order of the names. Yields null when all resolved,
// else the name of the first that did not; no name after it is looked up.
const char* load(Lookup lookup);

// void (*)() is the one function type that any other converts to and from without a warning.
template <typename Function> Function typed(PROC address) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

// A typed call has the entry point's own parameters, so that each argument converts at the call
// site as in a direct call: a constant that fits its parameter needs no cast.
template <EntryPoint index, typename Function> struct TypedCall;
template <EntryPoint index, typename Result, typename... Parameters>
struct TypedCall<index, Result (*)(Parameters...)> {
    static Result call(Parameters... arguments) {
        return typed<Result (*)(Parameters...)>(addresses[index])(arguments...);
    }
};

// Typed calls through the loaded addresses: gl::glClear(mask) and so on. Built with
// CUBE_GL_DIRECT, for the benchmark's reference, they are opengl32.dll's own exports instead.
#define CUBE_GL_UNCALLED(name)
#ifdef CUBE_GL_DIRECT
#define CUBE_GL_TYPED_CALL(name) using ::name;
#else
#define CUBE_GL_TYPED_CALL(name) \
    inline constexpr auto& name = TypedCall<name##Index, decltype(&::name)>::call;
#endif
CUBE_GL_CORE_ENTRY_POINTS(CUBE_GL_UNCALLED, CUBE_GL_TYPED_CALL)
#undef CUBE_GL_TYPED_CALL
#undef CUBE_GL_UNCALLED

} // namespace gl
