# Warnings as errors, and the runtime linked in so that only system DLLs are imported.
function(cube_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX /permissive-)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror)
  endif()
endfunction()

if(MINGW)
  add_link_options(-static)
  # Wine's debugger reads DWARF up to version 4.
  add_compile_options($<$<OR:$<CONFIG:Debug>,$<CONFIG:RelWithDebInfo>>:-gdwarf-4>)
endif()
