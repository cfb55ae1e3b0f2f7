include_guard(GLOBAL)

# tovalik_block_library(<name> <sources...>)
# A block library loaded by the simulation engine: "<name>.so" in the
# Simulator folder of the stage, exporting only what its sources mark with
# TOVALIK_EXPORT. Each library carries its own configuration entry, and its
# own references bind to its own definitions even when the engine loads the
# libraries into the global scope.
function(tovalik_block_library name)
  add_library(${name} MODULE ${ARGN} "${CMAKE_SOURCE_DIR}/blocks/common/simconfig.cpp")
  target_compile_options(${name} PRIVATE ${TOVALIK_WARNINGS} -ffp-contract=off
                         $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE blocks_common)
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic -Wl,--exclude-libs,ALL
                      "-Wl,--version-script=${CMAKE_SOURCE_DIR}/blocks/common/blocklibrary.map")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS
               "${CMAKE_SOURCE_DIR}/blocks/common/blocklibrary.map")
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY "${TOVALIK_STAGE}/Simulator")
endfunction()
