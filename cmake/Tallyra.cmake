# Shared helpers for the per-folder CMakeLists.txt files: one static library per source
# folder, one GoogleTest executable per folder for the *_test.cpp files beside its code.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PostgreSQL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(pugixml REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)

# tallyra_library(NAME [REGISTERS] SOURCES a.cpp b.cpp DEPS other_lib ...)
# Test sources (*_test.cpp) found in the folder are built into NAME_tests.
# REGISTERS: the folder's units register screens and commands from registrar objects that
# nothing else references; the linker would drop them from a static library, so NAME
# links the archive (NAME_archive) whole wherever it is used.
function(tallyra_library name)
  cmake_parse_arguments(ARG "REGISTERS" "" "SOURCES;DEPS;TEST_DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER ARG_SOURCES EXCLUDE REGEX "_test\\.cpp$")
  endif()
  set(archive ${name})
  if(ARG_REGISTERS)
    set(archive ${name}_archive)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${archive}>")
  endif()
  add_library(${archive} STATIC ${ARG_SOURCES})
  target_include_directories(${archive} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${archive} PUBLIC ${ARG_DEPS} Threads::Threads)

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} tallyra_testing GTest::gtest GTest::gmock)
    add_test(NAME ${name} COMMAND ${name}_tests --gtest_brief=1
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # A test that hangs fails after ten minutes instead of holding the whole run.
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  endif()
endfunction()
