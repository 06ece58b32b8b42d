# Cross-build for 64-bit Windows with the host's clang on the headers and libraries of
# Debian's mingw-w64 GCC, whose toolchain file sets everything but the compilers.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
set(cube_mingw_gxx ${CMAKE_CXX_COMPILER})

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET x86_64-w64-mingw32)
set(CMAKE_CXX_COMPILER_TARGET x86_64-w64-mingw32)
# The archiver and the tools that the tests read executables with are mingw-w64's GNU binutils,
# as in the GCC build, and not LLVM's, which clang and lld do not bring.
foreach(tool AR RANLIB OBJDUMP ADDR2LINE)
  string(TOLOWER ${tool} name)
  find_program(CMAKE_${tool} x86_64-w64-mingw32-${name} REQUIRED)
endforeach()

# mingw-w64's own tree in place of the host's /usr/include and /usr/lib; after clang's own
# headers it searches /usr/x86_64-w64-mingw32/include.
set(CMAKE_SYSROOT ${CMAKE_FIND_ROOT_PATH})

# clang finds no GCC in a folder named 12-posix: GCC's C++ folders are named from its own
# search list, ahead of the rest.
execute_process(COMMAND ${cube_mingw_gxx} -x c++ -E -v -o /dev/null /dev/null
  ERROR_VARIABLE cube_gxx_search COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "\n *[^\n]*/include/c\\+\\+[^\n]*" cube_cxx_folders "${cube_gxx_search}")
if(NOT cube_cxx_folders)
  message(FATAL_ERROR "${cube_mingw_gxx} names no C++ include folder: ${cube_gxx_search}")
endif()
set(CMAKE_CXX_FLAGS_INIT)
foreach(folder IN LISTS cube_cxx_folders)
  string(STRIP "${folder}" folder)
  string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem ${folder}")
endforeach()

# Linked by lld, as clang's own mingw-w64 environments do: GNU ld reports each type_info that
# clang's objects share with libstdc++, whose copies GCC pads and marks as same-size only.
# libgcc and libstdc++ come from GCC's folder; -pthread adds winpthread, which GCC's posix build
# always links.
execute_process(COMMAND ${cube_mingw_gxx} -print-libgcc-file-name
  OUTPUT_VARIABLE cube_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(cube_gcc_libraries ${cube_libgcc} DIRECTORY)
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -L${cube_gcc_libraries} -pthread")
endforeach()
