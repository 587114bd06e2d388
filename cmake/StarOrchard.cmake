# Shared build settings and the helpers every folder uses.

# Thin archives: a library names its objects instead of copying them, which halves a build's disk use.
foreach(lang C CXX)
    set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

add_library(starorchard_options INTERFACE)
target_include_directories(starorchard_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(starorchard_options INTERFACE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                       -Wno-missing-field-initializers)
# The same shadowing check under either compiler (clang is used by the fuzz build only).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(starorchard_options INTERFACE -Wshadow-uncaptured-local)
else()
    target_compile_options(starorchard_options INTERFACE -Wshadow=local)
endif()
if(STARORCHARD_WERROR)
    target_compile_options(starorchard_options INTERFACE -Werror)
    # GCC 12 reports false -Wrestrict overlaps inside std::string at -O3 (GCC bug 105329).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(starorchard_options INTERFACE -Wno-restrict)
    endif()
endif()
# Packed relative relocations: the sanitizer builds carry millions of pointers to check data, whose
# plain relocation entries were a third of each test program's size.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" STARORCHARD_HAVE_PACKED_RELOCS)
if(STARORCHARD_HAVE_PACKED_RELOCS)
    target_link_options(starorchard_options INTERFACE -Wl,-z,pack-relative-relocs)
endif()
target_compile_definitions(starorchard_options INTERFACE STARORCHARD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# The packaged assets the build lays out beside the binary (app/CMakeLists.txt): every program of
# the build, tests included, reads the app's assets there.
target_compile_definitions(starorchard_options INTERFACE STARORCHARD_PACKAGED_ASSETS_DIR="${PROJECT_BINARY_DIR}/app/assets")
if(STARORCHARD_SANITIZE)
    target_compile_options(starorchard_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                           -fno-sanitize-recover=undefined)
    target_link_options(starorchard_options INTERFACE -fsanitize=address,undefined)
    # GCC's flow analysis sees the sanitizers' own checks as paths that read uninitialised values
    # (false alarms inside std::function and std::regex at -O1); the release build keeps the check.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(starorchard_options INTERFACE -Wno-maybe-uninitialized)
    endif()
endif()
if(STARORCHARD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "the fuzz build needs clang (libFuzzer): use the fuzz preset")
    endif()
    # Every library is instrumented for coverage; only the fuzz programs link libFuzzer's main.
    # clang 14 cannot emit UBSan's function-type check in coroutines together with coverage.
    target_compile_options(starorchard_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                           -fno-sanitize=function -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(starorchard_options INTERFACE -fsanitize=address,undefined)
endif()

# so_module(<name> [DEPS targets...]): a library from every .cpp in the current folder
# (an interface library while the folder holds headers only).
function(so_module name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(sources)
        add_library(${name} STATIC ${sources})
        target_link_libraries(${name} PUBLIC starorchard_options ${ARG_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE starorchard_options ${ARG_DEPS})
    endif()
endfunction()

# so_tests(<name> [DEPS targets...]): one test program from every *Test.cpp in the current folder.
function(so_tests name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE starorchard_options ${ARG_DEPS} starorchard_testsupport GTest::gmock
                          GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
