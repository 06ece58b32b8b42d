# Run by CTest before testing, with emulator, cases, viewer and listed set: one test e2e.<name>
# for each case that the cases program lists, asked again whenever the program is newer than
# the list it gave. Each case bounds its own waits; the timeout is the last resort.
if(NOT EXISTS "${cases}")
  add_test(e2e-cases_NOT_BUILT e2e-cases_NOT_BUILT)
  return()
endif()
if(NOT EXISTS "${listed}" OR NOT "${listed}" IS_NEWER_THAN "${cases}")
  execute_process(COMMAND ${emulator} "${cases}" list
    OUTPUT_VARIABLE names RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${cases} list: exit status ${status}")
  endif()
  string(REPLACE "\r" "" names "${names}") # Wine's console ends lines with CR LF
  file(WRITE "${listed}" "${names}")
endif()
file(STRINGS "${listed}" names)
foreach(name IN LISTS names)
  add_test(e2e.${name} ${emulator} "${cases}" ${name} "${viewer}")
  set_tests_properties(e2e.${name} PROPERTIES TIMEOUT 240)
endforeach()
