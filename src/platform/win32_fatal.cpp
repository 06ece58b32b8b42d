#include "win32_fatal.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

// The report is built in a fixed buffer and written raw: no allocation, no format string.
// What does not fit in a line is cut; the line break always fits.
class Line {
public:
    Line& text(const char* s) {
        return bytes(s, std::strlen(s));
    }
    Line& bytes(const char* s, std::size_t n) {
        n = std::min(n, static_cast<std::size_t>(limit() - end_));
        std::memcpy(end_, s, n);
        end_ += n;
        return *this;
    }
    Line& hex(std::uintptr_t value) {
        return digits(std::to_chars(end_, limit(), value, 16));
    }
    Line& number(unsigned value) {
        return digits(std::to_chars(end_, limit(), value));
    }
    void write(HANDLE out) {
        *end_++ = '\r';
        *end_++ = '\n';
        DWORD written;
        WriteFile(out, buffer_, static_cast<DWORD>(end_ - buffer_), &written, nullptr);
        end_ = buffer_;
    }

private:
    char* limit() {
        return buffer_ + sizeof buffer_ - 2;
    }
    Line& digits(std::to_chars_result result) {
        if (result.ec == std::errc()) {
            end_ = result.ptr;
        }
        return *this;
    }
    char buffer_[1024];
    char* end_ = buffer_;
};

const IMAGE_OPTIONAL_HEADER& imageHeader(HMODULE module) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    return reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(module) +
                                                     dos->e_lfanew)
        ->OptionalHeader;
}

// Writes the frame of a call in progress: a return address less one lies in the call
// instruction, which a symboliser needs to name the calling line. Yields false, and writes
// nothing, for an address that lies in no module.
bool writeFrame(Line& line, unsigned index, void* returnAddress) {
    const auto at = reinterpret_cast<std::uintptr_t>(returnAddress) - 1;
    HMODULE module = nullptr;
    const bool found = GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                          reinterpret_cast<LPCWSTR>(at), &module);
    const std::uintptr_t offset = at - reinterpret_cast<std::uintptr_t>(module);
    // Wine answers some addresses outside every image with the executable's own handle.
    if (!found || offset >= imageHeader(module).SizeOfImage) {
        return false;
    }
    // The loader's own record of the name, whole however long the module's path is.
    wchar_t name[MAX_PATH];
    const DWORD length = K32GetModuleBaseNameW(GetCurrentProcess(), module, name, MAX_PATH);
    char utf8[MAX_PATH * 3];
    const int size = WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), utf8,
                                         sizeof utf8, nullptr, nullptr);
    line.text("  #")
        .number(index)
        .text(" ")
        .bytes(utf8, size > 0 ? static_cast<std::size_t>(size) : 0)
        .text("+0x")
        .hex(offset)
        .text(" (linked at 0x")
        .hex(static_cast<std::uintptr_t>(imageHeader(module).ImageBase) + offset)
        .text(")");
    return true;
}

} // namespace

void fatalStop(const char* text) {
    HANDLE out = GetStdHandle(STD_ERROR_HANDLE);
    Line line;
    line.text("cube-viewer: fatal error: ").text(text).write(out);

    void* frames[62]; // the most CaptureStackBackTrace takes on every Windows version
    const USHORT count = CaptureStackBackTrace(0, 62, frames, nullptr);
    line.text("calls in progress, innermost first:").write(out);
    // Nothing of the program runs outside a module. Under Wine the walk goes on past the thread's
    // first frame, and from the window procedure past the system's callback boundary, into junk.
    for (USHORT i = 0; i < count && writeFrame(line, i, frames[i]); ++i) {
        line.write(out);
    }
    ExitProcess(2);
}
