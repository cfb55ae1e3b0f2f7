# Build helpers shared by every component.
#
# The build stages an installed tree under ${TOVALIK_STAGE}:
#   TOVALIK/      the editor's program folder (gorlix, ferbal, welkrid, LIBRARY, CONFIG, METAS)
#   make/         the build entry and its make description
#   Simulator/    the engine and the block libraries
#   dravex/       the simulator user interface
# Programs find their data beside their own executable, so tests run them
# from the stage exactly as an installation would.

set(TOVALIK_STAGE "${CMAKE_BINARY_DIR}/stage" CACHE INTERNAL "")

set(TOVALIK_WARNINGS -Wall -Wextra)
if(TOVALIK_SANITIZE OR TOVALIK_FUZZ)
  # Sanitized code at -O2 with full debug information takes three to four
  # times as long to compile as at -O1 with line tables, and the reports need
  # only the lines.
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
endif()
if(TOVALIK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TOVALIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TOVALIK_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# tovalik_library(<name> <sources...> [LIBS <libs...>])
# A static library with the project's warnings and position-independent code
# (block libraries and programs both link them).
function(tovalik_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${TOVALIK_WARNINGS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# tovalik_program(<name> <stage folder> <sources...> [LIBS <libs...>])
# A program placed in its folder of the staged tree.
function(tovalik_program name folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${TOVALIK_WARNINGS})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${TOVALIK_STAGE}/${folder}")
endfunction()

# tovalik_stage_data(<target> <source folder> <stage folder>)
# Copies an installed data folder into the stage on every build.
function(tovalik_stage_data target src dest)
  add_custom_target(${target} ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory "${TOVALIK_STAGE}/${dest}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${src}" "${TOVALIK_STAGE}/${dest}"
    COMMENT "Staging ${dest}"
    VERBATIM)
endfunction()

# tovalik_test(<name> <sources...> [LIBS <libs...>] [DEPENDS <targets...>]
#              [ENVIRONMENT <VAR=value>] [PROPERTIES <name value>...])
# A GoogleTest program; its tests run with a pinned locale (and the one given
# variable) and know where the stage and the source tree are (environment
# TOVALIK_STAGE and TOVALIK_SOURCE, set by the shared test main). PROPERTIES
# go on every test of it (single-word values only).
function(tovalik_test name)
  cmake_parse_arguments(ARG "" "ENVIRONMENT" "LIBS;DEPENDS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${TOVALIK_WARNINGS})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  if(NOT TARGET tovalik_test_main)
    add_library(tovalik_test_main STATIC "${CMAKE_SOURCE_DIR}/tests/testmain.cpp")
    target_link_libraries(tovalik_test_main PUBLIC GTest::gtest GTest::gmock)
    target_compile_definitions(tovalik_test_main PRIVATE
      TOVALIK_STAGE_DIR="${TOVALIK_STAGE}" TOVALIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tovalik_test_main)
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  # Discovery splits every list in the properties, so a second variable goes
  # in a property of its own.
  set(extra)
  if(ARG_ENVIRONMENT)
    string(REGEX REPLACE "^([^=]*)=" "\\1=set:" modification "${ARG_ENVIRONMENT}")
    set(extra ENVIRONMENT_MODIFICATION "${modification}")
  endif()
  # A row of a parameterised suite is named by its suite's name generator
  # alone, not by the printed value, which may be the row's bytes.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT LC_ALL=C ${extra} ${ARG_PROPERTIES})
endfunction()

# tovalik_fuzzer(<name> <sources...> [LIBS <libs...>] CORPUS <folders...>)
# A libFuzzer target, built only in the fuzz configuration, which builds
# everything else too: one sanitized tree serves the tests and the fuzzers.
# The test script runs each one briefly on a copy of its committed corpus:
# the files of all the folders, so that seeds kept elsewhere (the sample
# exports) need no copy.
function(tovalik_fuzzer name)
  if(NOT TOVALIK_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "CORPUS;LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  file(APPEND "${CMAKE_BINARY_DIR}/fuzz/targets.txt" "${name} ${ARG_CORPUS}\n")
endfunction()
if(TOVALIK_FUZZ)
  file(WRITE "${CMAKE_BINARY_DIR}/fuzz/targets.txt" "")
endif()

# tovalik_benchmark(<name> <sources...> [LIBS <libs...>])
function(tovalik_benchmark name)
  if(NOT TOVALIK_BENCH OR TOVALIK_FUZZ OR TOVALIK_SANITIZE)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${TOVALIK_WARNINGS})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()

# Adds every child folder of the current source folder that has a
# CMakeLists.txt, in name order. Grouping folders (tests/, tools/, blocks/,
# bench/, simulator/) use it so components can be added without touching them.
function(tovalik_add_subdirectories)
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child ${children})
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
