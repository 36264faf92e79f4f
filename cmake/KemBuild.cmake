# Functions every deliverable uses, so that each CMakeLists.txt names only
# its sources and what it links.
#
#   kem_library(NAME [DEF file.def] SOURCES ... [LIBS ...] [OUTPUT_NAME n])
#       a shared library in the program folder
#   kem_plugin(NAME SOURCES ... [LIBS ...])
#       a plug-in NAME.kpl in the program folder's "Plugins"
#   kem_program(NAME SOURCES ... [LIBS ...] [OUTPUT_NAME n] [GUI])
#       an executable in the program folder
#   kem_test(NAME SOURCES ... [LIBS ...] [DEPENDS ...] [TIMEOUT s] [SERIAL])
#       a GoogleTest executable in the test folder, run by CTest through Wine;
#       SERIAL for tests that need the focus or the foreground window
#   kem_test_library(NAME SOURCES ... [LIBS ...] [PLUGIN])
#       a library (or plug-in) built only for tests, beside the test programs
#   kem_locale_test(NAME PROGRAM target LOCALE ll_CC [FILTER f] [ENV ...])
#       runs a test program once more with Wine in another locale
#   kem_add_children(DIR)
#       adds every sub-folder of DIR that has a CMakeLists.txt
#   kem_delay_import(NAME...)
#       delay-load libraries for system libraries a module seldom calls

include_guard(GLOBAL)

# Adds every sub-folder of DIR that has a CMakeLists.txt, in name order.
function(kem_add_children dir)
  # CONFIGURE_DEPENDS: a folder added later is picked up by the next build.
  file(GLOB lists CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list ${lists})
    get_filename_component(child ${list} DIRECTORY)
    add_subdirectory(${child})
  endforeach()
endfunction()

function(_kem_common target)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE kem_settings)
endfunction()

# <windows.h> and the class library's headers, precompiled once and used by
# every C++ target that links the class library (it cuts the compile time of
# a typical source to about a third).
add_library(kem_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
target_link_libraries(kem_pch PRIVATE kem_settings)
target_include_directories(kem_pch PRIVATE ${CMAKE_SOURCE_DIR}/platform/classlib/include)
target_precompile_headers(kem_pch PRIVATE <windows.h> <classlib/window.h>)

function(_kem_pch target)
  if("classlib" IN_LIST ARGN)
    target_precompile_headers(${target} REUSE_FROM kem_pch)
  endif()
endfunction()

function(kem_library name)
  cmake_parse_arguments(A "" "DEF;OUTPUT_NAME" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES} ${A_DEF})
  _kem_common(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} PUBLIC ${A_PUBLIC_LIBS})
  _kem_pch(${name} ${A_LIBS} ${A_PUBLIC_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX ""
      RUNTIME_OUTPUT_DIRECTORY ${KEM_BIN_DIR}
      ARCHIVE_OUTPUT_DIRECTORY ${KEM_LIB_DIR})
  if(A_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME "${A_OUTPUT_NAME}")
  endif()
  add_dependencies(kem_all ${name})
endfunction()

function(kem_plugin name)
  cmake_parse_arguments(A "" "DEF" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES} ${A_DEF})
  _kem_common(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  _kem_pch(${name} ${A_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".kpl"
      RUNTIME_OUTPUT_DIRECTORY ${KEM_BIN_DIR}/Plugins
      ARCHIVE_OUTPUT_DIRECTORY ${KEM_LIB_DIR})
  add_dependencies(kem_all ${name})
endfunction()

function(kem_program name)
  cmake_parse_arguments(A "GUI" "OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  if(A_GUI)
    add_executable(${name} WIN32 ${A_SOURCES})
  else()
    add_executable(${name} ${A_SOURCES})
  endif()
  _kem_common(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  _kem_pch(${name} ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KEM_BIN_DIR})
  if(A_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME "${A_OUTPUT_NAME}")
  endif()
  add_dependencies(kem_all ${name})
endfunction()

function(kem_test_library name)
  cmake_parse_arguments(A "PLUGIN" "DEF" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES} ${A_DEF})
  _kem_common(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  _kem_pch(${name} ${A_LIBS})
  set(out ${KEM_TEST_DIR})
  set(suffix ".dll")
  if(A_PLUGIN)
    set(out ${KEM_TEST_DIR}/Plugins)
    set(suffix ".kpl")
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX "${suffix}"
      RUNTIME_OUTPUT_DIRECTORY ${out}
      ARCHIVE_OUTPUT_DIRECTORY ${KEM_LIB_DIR}/tests)
endfunction()

function(kem_test name)
  cmake_parse_arguments(A "SERIAL" "TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _kem_common(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest_main)
  _kem_pch(${name} ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KEM_TEST_DIR})
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  add_dependencies(kem_tests ${name})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1
           WORKING_DIRECTORY ${KEM_TEST_DIR})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
  if(A_SERIAL)
    # Tests that need the keyboard focus or the foreground window run alone.
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# Wine keeps the user's locale in the prefix's registry and rewrites it when
# a process starts in another locale, which every running process then sees;
# so a test in another locale runs alone.
function(kem_locale_test name)
  cmake_parse_arguments(A "" "PROGRAM;LOCALE;FILTER;TIMEOUT" "ENV" ${ARGN})
  set(args --gtest_brief=1)
  if(A_FILTER)
    list(APPEND args --gtest_filter=${A_FILTER})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_test(NAME ${name} COMMAND ${A_PROGRAM} ${args} WORKING_DIRECTORY ${KEM_TEST_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} RUN_SERIAL TRUE
      ENVIRONMENT "KEM_LANG=${A_LOCALE}.UTF-8;${A_ENV}")
endfunction()

# kem_delay_import(NAME...): a library that binds each named system library
# (by the name of its import library, e.g. comdlg32) at the first call into
# it instead of when the module that links it loads. Listed before the
# plain import library on a link line, it takes that library's place.
# Returns the library paths in KEM_DELAY_IMPORTS. The delay-load helper
# comes with mingw-w64's runtime. Only for libraries whose functions take
# no floating-point arguments: the binding stub dlltool makes for 64-bit
# code keeps the integer argument registers but not the XMM ones, so the
# first call of, say, a function taking a DATE would receive garbage.
function(kem_delay_import)
  set(libs)
  foreach(name ${ARGN})
    set(out ${CMAKE_BINARY_DIR}/delayimp/lib${name}_delay.a)
    if(NOT EXISTS ${out})
      find_file(KEM_IMPLIB_${name} lib${name}.a PATHS ${CMAKE_FIND_ROOT_PATH}/lib NO_DEFAULT_PATH
                NO_CMAKE_FIND_ROOT_PATH)
      if(NOT KEM_IMPLIB_${name})
        message(FATAL_ERROR "no import library lib${name}.a")
      endif()
      execute_process(COMMAND ${CMAKE_DLLTOOL} --identify ${KEM_IMPLIB_${name}}
                      OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      execute_process(COMMAND ${CMAKE_NM} -g --defined-only ${KEM_IMPLIB_${name}}
                      OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
      # The functions' thunks ("T") that have an import pointer ("I"
      # __imp_ name): an import library also holds helpers compiled into
      # it, which the library itself does not export. 32-bit names lose
      # their leading underscore and keep their @n, which --kill-at drops
      # from the name looked up in the library.
      string(REGEX MATCHALL "[0-9a-fA-F]+ T [^\n]+" thunks "${symbols}")
      string(REGEX MATCHALL "[0-9a-fA-F]+ I [^\n]+" pointers "${symbols}")
      list(TRANSFORM pointers REPLACE "^[0-9a-fA-F]+ I _?_imp_" "")
      set(def "LIBRARY ${dll}\nEXPORTS\n")
      foreach(thunk ${thunks})
        string(REGEX REPLACE "^[0-9a-fA-F]+ T " "" symbol "${thunk}")
        string(REGEX REPLACE "^_" "" bare "${symbol}")
        if(NOT symbol IN_LIST pointers AND NOT bare IN_LIST pointers)
          continue()
        endif()
        if(CMAKE_SIZEOF_VOID_P EQUAL 4)
          set(symbol ${bare})
        endif()
        string(APPEND def "${symbol}\n")
      endforeach()
      file(WRITE ${CMAKE_BINARY_DIR}/delayimp/${name}.def "${def}")
      execute_process(COMMAND ${CMAKE_DLLTOOL} --kill-at --input-def ${name}.def --dllname ${dll}
                              --output-delaylib lib${name}_delay.a
                      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/delayimp COMMAND_ERROR_IS_FATAL ANY)
    endif()
    list(APPEND libs ${out})
  endforeach()
  set(KEM_DELAY_IMPORTS ${libs} PARENT_SCOPE)
endfunction()
