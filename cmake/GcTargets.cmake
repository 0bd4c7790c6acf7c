# The two helpers every folder uses: one library per source folder, one test binary per library.

function(gc_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
  if(GC_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(gc_set_sanitizers target)
  if(GC_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# gc_add_library(name SOURCES a.cpp ... DEPS gc::other ...)
# Declares gc_<name> with the alias gc::<name>; headers are included from the project root
# ("engine/core/GameObject.h").
function(gc_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(gc_${name} STATIC ${ARG_SOURCES})
  add_library(gc::${name} ALIAS gc_${name})
  target_include_directories(gc_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(gc_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  gc_set_warnings(gc_${name})
  gc_set_sanitizers(gc_${name})
endfunction()

# gc_add_executable(name SOURCES ... DEPS ...)
function(gc_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  gc_set_warnings(${name})
  gc_set_sanitizers(${name})
endfunction()

# gc_add_tests(name SOURCES ... DEPS ...)
# One test binary per library; every test case is its own ctest entry and so its own process,
# which keeps process-wide state (singletons, static caches) from leaking between cases.
function(gc_add_tests name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  add_executable(test_${name} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} gc::test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gc_set_warnings(test_${name})
  gc_set_sanitizers(test_${name})
  gtest_discover_tests(test_${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()

# gc_add_benchmark(name SOURCES ... DEPS ...)
function(gc_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  gc_set_warnings(bench_${name})
endfunction()

# gc_link_whole_archive(target lib ...)
# Links each library whole into `target`. A component type that only content names is registered
# by an object file nobody references, which a plain static link would leave out.
# Where a library also arrives through another one's dependencies, the override makes that
# occurrence whole too. List dependents before their dependencies, so each archive is named once
# on the link line (twice whole would define everything twice).
function(gc_link_whole_archive target)
  foreach(lib IN LISTS ARGN)
    get_target_property(real ${lib} ALIASED_TARGET)
    if(NOT real)
      set(real ${lib})
    endif()
    target_link_libraries(${target} PRIVATE ${real})
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${real} WHOLE_ARCHIVE)
  endforeach()
endfunction()
