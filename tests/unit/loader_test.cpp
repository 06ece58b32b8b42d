/*
 * Checks gl::load and gl::lookUp against scripted answers, and the table gl::names against the
 * OpenGL registry file. A test sets script.wglAnswer and script.exported, runs the load, then
 * compares the returned name (null on success), gl::addresses and the log of calls in record.
 * fakeAddress gives each listed name its own value, so a function stored in the wrong slot shows
 * up. Platform's SetUp clears the addresses and the library handle, so each test starts with
 * nothing loaded.
 */
#include "platform/gl_loader.h"
#include "recording_platform.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace standin;

namespace {

// The OpenGL 1.0 to 2.1 features of the Khronos registry: version to command names.
const std::map<std::string, std::vector<std::string>>& registry() {
    // Parsed once, at the first call, and kept for the process; the OpenGL 1.1 case searches it
    // for every name asked.
    static const auto features = [] {
        std::map<std::string, std::vector<std::string>> found;
        std::ifstream file(CUBE_GL_XML);
        std::stringstream text;
        text << file.rdbuf();
        const std::string xml = text.str();
        for (const char* version : {"1_0", "1_1", "1_2", "1_3", "1_4", "1_5", "2_0", "2_1"}) {
            const auto begin = xml.find(std::string("name=\"GL_VERSION_") + version + "\"");
            // A version that is not found gets no key, and at() on it would throw; an unreadable
            // file gives an empty map.
            if (begin == std::string::npos) {
                continue;
            }
            const auto end = xml.find("</feature>", begin);
            const std::string command = "<command name=\"";
            // find yields npos, the largest value, when no command is left, so at < end also stops
            // the loop at the end of the file.
            for (auto at = xml.find(command, begin); at < end; at = xml.find(command, at)) {
                at += command.size();
                found[version].push_back(xml.substr(at, xml.find('"', at) - at));
            }
        }
        return found;
    }();
    return features;
}

bool inVersions(const char* name, std::initializer_list<const char*> versions) {
    for (const char* version : versions) {
        const auto& names = registry().at(version);
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            return true;
        }
    }
    return false;
}

using Loader = Platform;

TEST_F(Loader, ListIsTheRegistrysCoreOf1_0To2_1InByteOrder) {
    ASSERT_EQ(registry().size(), 8u) << "OpenGL 1.0 to 2.1 features in " << CUBE_GL_XML;
    const std::pair<const char*, std::size_t> counts[] = {{"1_0", 306}, {"1_1", 30}, {"1_2", 4},
                                                          {"1_3", 46},  {"1_4", 47}, {"1_5", 19},
                                                          {"2_0", 93},  {"2_1", 6}};
    std::set<std::string> core;
    for (const auto& [version, count] : counts) {
        EXPECT_EQ(registry().at(version).size(), count) << "OpenGL " << version;
        core.insert(registry().at(version).begin(), registry().at(version).end());
    }
    const std::vector<std::string> list(std::begin(gl::names), std::end(gl::names));
    // The counts above add up to this: 306 + 30 + 4 + 46 + 47 + 19 + 93 + 6 = 551.
    EXPECT_EQ(list.size(), 551u);
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()), core);
    // Looks for a pair of neighbours that is equal or descending, so finding none rules out
    // duplicates as well as disorder.
    EXPECT_TRUE(std::adjacent_find(list.begin(), list.end(),
                                   [](const auto& a, const auto& b) {
                                       return std::strcmp(a.c_str(), b.c_str()) >= 0;
                                   }) == list.end())
        << "names not strictly ascending in byte order";
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.begin() + 3),
              (std::vector<std::string>{"glAccum", "glActiveTexture", "glAlphaFunc"}));
}

// A distinct address for each name, never called.
PROC fakeAddress(const char* name) {
    const auto index = std::find_if(std::begin(gl::names), std::end(gl::names),
                                    [&](const char* n) { return std::strcmp(n, name) == 0; }) -
                       std::begin(gl::names);
    // The first name gets 0x100000, the second 0x100010: never null, and never one of the values
    // 1, 2, 3 and -1 that NotAnAddress feeds in.
    return reinterpret_cast<PROC>(0x100000 + index * 16);
}

PROC none(const char*) {
    return nullptr;
}

struct Failure {
    const char* what;
    std::function<PROC(const char*)> exported; // what opengl32.dll exports
    const char* missing;                       // the name the pass fails with
};

const Failure failures[] = {
    {"nothing resolves", none, "glAccum"},
    {"an OpenGL 1.1 implementation",
     [](const char* name) {
         // glActiveTexture comes second in the list, right after glAccum, and is newer than 1.1,
         // so the pass stops there with one address stored.
         return inVersions(name, {"1_0", "1_1"}) ? fakeAddress(name) : nullptr;
     },
     "glActiveTexture"},
    {"capitals sort before small letters",
     [](const char* name) {
         // strcmp is 0 for an equal name, so exactly these two are missing. The names part at P
         // (0x50) and d (0x64), so glFogCoordPointer is reached first.
         return std::strcmp(name, "glFogCoordd") && std::strcmp(name, "glFogCoordPointer")
                    ? fakeAddress(name)
                    : nullptr;
     },
     "glFogCoordPointer"},
    {"glMultTranspose before glMultiTex",
     [](const char* name) {
         // After glMult the names go on with i (0x69) and T (0x54), so the one with T is reached
         // first.
         return std::strcmp(name, "glMultiTexCoord1d") &&
                        std::strcmp(name, "glMultTransposeMatrixd")
                    ? fakeAddress(name)
                    : nullptr;
     },
     "glMultTransposeMatrixd"},
    {"only the last name missing",
     [](const char* name) {
         return std::strcmp(name, "glWindowPos3sv") ? fakeAddress(name) : nullptr;
     },
     "glWindowPos3sv"},
};

class LoaderFailure : public Loader, public ::testing::WithParamInterface<Failure> {};

// The pass stops at the first missing name in byte order: no name after it is looked up, and
// what was found before it stays stored.
TEST_P(LoaderFailure, NamesTheFirstMissingCoreFunction) {
    script.wglAnswer = none;
    script.exported = GetParam().exported;
    ASSERT_STREQ(gl::load(gl::lookUp), GetParam().missing);
    EXPECT_EQ(record.calls.back(),
              std::string("GetProcAddress(opengl32, \"") + GetParam().missing + "\")");
    EXPECT_EQ(
        std::count(record.calls.begin(), record.calls.end(), "LoadLibraryA(\"opengl32.dll\")"), 1);
    // The string_view makes this compare characters, not pointers.
    const auto failed = std::find(std::begin(gl::names), std::end(gl::names),
                                  std::string_view(GetParam().missing)) -
                        std::begin(gl::names);
    for (std::ptrdiff_t i = 0; i < failed; ++i) {
        EXPECT_EQ(gl::addresses[i], fakeAddress(gl::names[i])) << gl::names[i];
    }
    // One library load, plus two look-ups for each name up to and including the missing one:
    // glAccum at index 0 gives 3 calls, glActiveTexture at index 1 gives 5.
    EXPECT_EQ(record.calls.size(), 1 + 2 * static_cast<std::size_t>(failed + 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, LoaderFailure, ::testing::ValuesIn(failures),
                         [](const auto& param) { return caseName(param.param.what); });

TEST_F(Loader, AllThroughWglGetProcAddressNeverLoadsTheLibrary) {
    script.wglAnswer = fakeAddress;
    EXPECT_EQ(gl::load(gl::lookUp), nullptr);
    std::vector<std::string> expected;
    for (const char* name : gl::names) {
        expected.push_back(std::string("wglGetProcAddress(\"") + name + "\")");
    }
    // Equality of the whole log also proves the order, and that neither LoadLibraryA nor
    // GetProcAddress was called.
    EXPECT_EQ(record.calls, expected);
    for (unsigned i = 0; i < gl::entryPointCount; ++i) {
        EXPECT_EQ(gl::addresses[i], fakeAddress(gl::names[i]));
    }
}

class NotAnAddress : public Loader, public ::testing::WithParamInterface<std::intptr_t> {};

// Some drivers answer 1, 2, 3 or -1 for names they do not serve: the export is taken instead.
TEST_P(NotAnAddress, GoesToTheLibraryExport) {
    // These values are not null, so a plain null test would store them as addresses.
    script.wglAnswer = [](const char*) { return reinterpret_cast<PROC>(GetParam()); };
    script.exported = fakeAddress;
    EXPECT_EQ(gl::load(gl::lookUp), nullptr);
    for (unsigned i = 0; i < gl::entryPointCount; ++i) {
        EXPECT_EQ(gl::addresses[i], fakeAddress(gl::names[i]));
    }
    EXPECT_EQ(
        std::count(record.calls.begin(), record.calls.end(), "LoadLibraryA(\"opengl32.dll\")"), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, NotAnAddress, ::testing::Values(1, 2, 3, -1),
                         [](const auto& param) {
                             // A test name may hold no minus sign, so -1 becomes Minus1.
                             return param.param < 0 ? "Minus" + std::to_string(-param.param)
                                                    : std::to_string(param.param);
                         });

// The library handle lives for the process: a failed load is tried again at the next need,
// and a successful one is never repeated.
TEST_F(Loader, AFailedLibraryLoadIsTriedAgainAtTheNextNeed) {
    int loads = 0;
    script.wglAnswer = none;
    // Null on the first call, the handle from the second on.
    script.loadLibrary = [&] { return ++loads == 1 ? HMODULE(nullptr) : opengl32; };
    script.exported = fakeAddress;
    EXPECT_STREQ(gl::load(gl::lookUp), "glAccum");
    // With no library there is nothing to ask, so no GetProcAddress follows.
    EXPECT_EQ(record.calls, (std::vector<std::string>{"wglGetProcAddress(\"glAccum\")",
                                                      "LoadLibraryA(\"opengl32.dll\")"}));
    clearLog();
    EXPECT_EQ(gl::load(gl::lookUp), nullptr);
    // One failed and one successful load; the names after glAccum reuse the handle.
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(record.calls[1], "LoadLibraryA(\"opengl32.dll\")");
    EXPECT_EQ(gl::library, opengl32);
}

} // namespace
