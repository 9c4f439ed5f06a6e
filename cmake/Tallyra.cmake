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
    tallyra_add_gtest(${name} ${name}_tests)
  endif()
endfunction()

# How many ctest entries a folder's tests are dealt into: the executable runs once per
# entry as one GoogleTest shard (every n-th test of it), so that no entry runs longer than
# about 90 s on a quiet 8-core machine and the entries keep every core busy to the end of
# the run. Each shard is a process of its own: its fixtures, its schema templates and its
# databases are its own. Counts from ctest's timings (build/Testing/Temporary/
# CTestCostData.txt); a folder not listed runs as one entry. GoogleTest deals the tests out
# in their order, test n to shard n mod count, and a database test comes as a SQLite and a
# PostgreSQL case side by side: an odd count mixes both engines into every shard, where an
# even one would put the slower PostgreSQL cases together.
set(TALLYRA_TEST_SHARDS
    engine 9 shell 11 reports 13 sales 7 inventory 7 masterdata 5 purchasing 5 webshop 5 simulation 7
    pos 5 payments 3 common 3 screen_gate 3 custody_cash 3 custody_assets 3 custody_reports 3
    custody_staff 3)

# Database tests that alone take most of a shard's time: each runs as entries of its own,
# one per engine (NAME_<test>_Sqlite, NAME_<test>_Postgres), and the folder's shards leave
# it out, so that one shard does not draw two of them by chance.
set(TALLYRA_TESTS_ALONE
    shell SchemaUpgrade.WritersGoOnWhileStoredPasswordsAreHashed
    shell SchemaUpgrade.EarlierVersionsEndLikeANewDatabase
    shell SchemaUpgrade.LaterVersionsEndLikeANewDatabase)

# tallyra_add_gtest(NAME EXECUTABLE [TIMEOUT seconds] [PROCESSORS n]): the ctest entries of
# a GoogleTest executable, NAME alone or NAME_1of<n> .. NAME_<n>of<n> (so `ctest -R NAME`
# selects them all).
function(tallyra_add_gtest name executable)
  cmake_parse_arguments(ARG "" "TIMEOUT;PROCESSORS" "" ${ARGN})
  # A test that hangs fails at its limit instead of holding the whole run; a shard's
  # limit stays well above its time on a machine loaded three or four times over.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 400)
  endif()
  if(NOT ARG_PROCESSORS)
    set(ARG_PROCESSORS 1)
  endif()
  set(shards 1)
  list(FIND TALLYRA_TEST_SHARDS ${name} at)
  if(at GREATER -1)
    math(EXPR at "${at} + 1")
    list(GET TALLYRA_TEST_SHARDS ${at} shards)
  endif()
  set(alone "")
  set(at 0)
  list(LENGTH TALLYRA_TESTS_ALONE count)
  while(at LESS count)
    list(GET TALLYRA_TESTS_ALONE ${at} folder)
    math(EXPR at "${at} + 1")
    list(GET TALLYRA_TESTS_ALONE ${at} test)
    math(EXPR at "${at} + 1")
    if(folder STREQUAL name)
      list(APPEND alone "*${test}/*")
      string(REGEX REPLACE ".*\\." "" short ${test})
      foreach(engine Sqlite Postgres)
        add_test(NAME ${name}_${short}_${engine} COMMAND ${executable} --gtest_brief=1 --gtest_filter=*${test}/${engine}
                 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${name}_${short}_${engine} PROPERTIES TIMEOUT ${ARG_TIMEOUT} PROCESSORS ${ARG_PROCESSORS})
      endforeach()
    endif()
  endwhile()
  set(rest "")
  if(alone)
    list(JOIN alone ":" excluded)
    set(rest --gtest_filter=-${excluded})
  endif()
  if(shards EQUAL 1)
    add_test(NAME ${name} COMMAND ${executable} --gtest_brief=1 ${rest} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} PROCESSORS ${ARG_PROCESSORS})
    return()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(entry ${name}_${number}of${shards})
    add_test(NAME ${entry} COMMAND ${executable} --gtest_brief=1 ${rest} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${entry} PROPERTIES TIMEOUT ${ARG_TIMEOUT} PROCESSORS ${ARG_PROCESSORS}
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
