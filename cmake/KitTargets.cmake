# Helpers shared by every folder of the kit.

set(KIT_WARNINGS -Wall -Wextra)

# Relative relocations packed into a bitmap (DT_RELR): the loader reads a few
# hundred bytes per library instead of one 24-byte entry per pointer.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" KIT_LINKER_PACKS_RELOCS)

# Release builds optimise across files at link time. The link then also
# compares the definitions of every type across the kit's files: one name
# defined two ways fails the build instead of leaving the linker to pick one.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT KIT_SANITIZE AND NOT KIT_TSAN)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT KIT_LINK_TIME_OPTIMISATION LANGUAGES CXX)
endif()

# Thread-local data reached through TLS descriptors: in a library loaded with
# the program a look-up is one load, not a call into the loader; a library
# loaded later still takes the loader's path. The kept per-thread blocks are
# looked up at every new and delete of their classes.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND NOT KIT_SANITIZE AND NOT KIT_TSAN)
  set(KIT_TLS_DIALECT -mtls-dialect=gnu2)
endif()

function(kit_apply_flags target)
  target_compile_options(${target} PRIVATE ${KIT_WARNINGS} ${KIT_TLS_DIALECT})
  # The link generates the code of an optimised build, so it is told too.
  target_link_options(${target} PRIVATE ${KIT_TLS_DIALECT})
  if(KIT_LINK_TIME_OPTIMISATION)
    set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
    target_link_options(${target} PRIVATE -Werror=odr -Werror=lto-type-mismatch)
  endif()
  if(KIT_LINKER_PACKS_RELOCS)
    target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
  endif()
  if(KIT_SANITIZE)
    # GCC's undefined group leaves out float-to-int conversions out of range,
    # which image coordinates meet (an unset float sentinel, an infinite end).
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined,float-cast-overflow)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined,float-cast-overflow)
  endif()
  if(KIT_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()

# True in out when the test program name is one of KIT_TSAN_TEST_PROGRAMS and
# none of KIT_TSAN_SKIPPED_TEST_PROGRAMS.
function(kit_is_threaded_test out name)
  set(found FALSE)
  foreach(pattern ${KIT_TSAN_TEST_PROGRAMS})
    if(name MATCHES "${pattern}")
      set(found TRUE)
    endif()
  endforeach()
  foreach(pattern ${KIT_TSAN_SKIPPED_TEST_PROGRAMS})
    if(name MATCHES "${pattern}")
      set(found FALSE)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

if(KIT_TSAN AND KIT_BUILD_TESTS AND NOT TARGET kit_tsan_tests)
  add_custom_target(kit_tsan_tests)
endif()

# kit_add_library(NAME SOURCES ... [PUBLIC_INCLUDE dir...] [LINKS lib...])
# A shared library of the kit. Sources may be globs resolved by the caller.
function(kit_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_INCLUDE;PRIVATE_INCLUDE;LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  kit_apply_flags(${name})
  target_include_directories(${name} PUBLIC ${ARG_PUBLIC_INCLUDE} PRIVATE ${ARG_PRIVATE_INCLUDE})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  # Catch missing symbols at link time rather than at dlopen.
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  # Calls between a library's own functions, and its own vtables and
  # typeinfo, bind at link time: the loader then resolves far fewer symbols
  # when a program starts or loads a module, and the compiler may inline
  # calls as it would in a program. The other data stay preemptible
  # (cmake/KitDynamicList.cmake).
  set(dynamic_list ${CMAKE_CURRENT_BINARY_DIR}/${name}.dynamic-list)
  set(object_list ${CMAKE_CURRENT_BINARY_DIR}/${name}.objects)
  file(GENERATE OUTPUT ${object_list} CONTENT "$<JOIN:$<TARGET_OBJECTS:${name}>,\n>")
  add_custom_command(TARGET ${name} PRE_LINK
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOBJECTS=${object_list} -DOUTPUT=${dynamic_list}
            -P ${CMAKE_SOURCE_DIR}/cmake/KitDynamicList.cmake
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR} VERBATIM)
  target_link_options(${name} PRIVATE -Wl,--dynamic-list=${dynamic_list})
  target_compile_options(${name} PRIVATE -fno-semantic-interposition)
  # Every user compiles its own copy of an inline function, so the
  # library's copies need no entry in its dynamic symbol table; the tables
  # the loader reads and hashes at every start stay smaller. Code no export
  # and no other section reaches is dropped, and the hash table is laid out
  # for short chains.
  target_compile_options(${name} PRIVATE -fvisibility-inlines-hidden -ffunction-sections -fdata-sections)
  target_link_options(${name} PRIVATE -Wl,--gc-sections -Wl,-O1)
  target_link_options(${name} PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/KitLibrary.map)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/KitLibrary.map)
  set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
endfunction()

# kit_add_test(NAME SOURCES ... LINKS lib...)
# A GoogleTest program registered with CTest. Tests run from the build's lib
# folder so fixtures written beside the kit's libraries are found.
function(kit_add_test name)
  if(NOT KIT_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;INCLUDE" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kit_apply_flags(${name})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDE})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(KIT_TSAN)
    # The other programs are still defined (folders may refer to them) but
    # neither built by kit_tsan_tests nor registered.
    kit_is_threaded_test(threaded ${name})
    if(NOT threaded)
      set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
      return()
    endif()
    add_dependencies(kit_tsan_tests ${name})
  endif()
  # Tests find the kit's libraries through the core's own directory; they
  # need no environment of their own.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()

# kit_add_bench(NAME SOURCES ... LINKS lib...)
function(kit_add_bench name)
  if(NOT KIT_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;INCLUDE" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kit_apply_flags(${name})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDE})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
