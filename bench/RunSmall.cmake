# One benchmark program in its small form, as ctest's bench_<name> entries run it:
#     cmake -DBENCH=build/bench/pos/bench_pos -DOUT=bench_pos.json -P bench/RunSmall.cmake
# with TALLYRA_BENCH_SMALL=1 in the environment (small fills, one repetition of a few
# samples). Fails unless the program ends well and every case it lists ran to its end
# without an error and reported its figures, so a case added later is checked as well.
# Without TALLYRA_PG the PostgreSQL cases are expected to stop at once for want of a
# cluster; with it, none may.
cmake_minimum_required(VERSION 3.25)
if(NOT BENCH OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DBENCH=<program> -DOUT=<json file> -P RunSmall.cmake")
endif()

execute_process(COMMAND ${BENCH} --benchmark_list_tests=true
                OUTPUT_VARIABLE listed RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${BENCH} could not list its cases (${rc})")
endif()
string(REGEX REPLACE "\n+$" "" listed "${listed}")
string(REPLACE "\n" ";" listed "${listed}")
if(NOT listed)
  message(FATAL_ERROR "${BENCH} lists no case")
endif()

file(REMOVE ${OUT})
execute_process(COMMAND ${BENCH} --benchmark_min_time=0.001 --benchmark_repetitions=1
                        --benchmark_out=${OUT} --benchmark_out_format=json
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${BENCH} ended with ${rc}")
endif()
file(READ ${OUT} json)

set(faults "")
set(ran "")
string(JSON count LENGTH "${json}" benchmarks)
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${json}" benchmarks ${i} name)
    string(JSON run GET "${json}" benchmarks ${i} run_name)
    string(JSON type GET "${json}" benchmarks ${i} run_type)
    string(JSON error ERROR_VARIABLE none GET "${json}" benchmarks ${i} error_occurred)
    if(NOT type STREQUAL "iteration")
      continue()
    endif()
    list(APPEND ran "${run}")
    if(error)
      string(JSON message GET "${json}" benchmarks ${i} error_message)
      if(NOT DEFINED ENV{TALLYRA_PG} AND (name MATCHES "engine:1|Postgres" OR message MATCHES "TALLYRA_PG|PostgreSQL"))
        continue()
      endif()
      list(APPEND faults "${name}: ${message}")
      continue()
    endif()
    string(JSON iterations GET "${json}" benchmarks ${i} iterations)
    string(JSON seconds GET "${json}" benchmarks ${i} real_time)
    if(iterations LESS 1 OR seconds STREQUAL "0" OR seconds STREQUAL "0.0")
      list(APPEND faults "${name}: no figures")
    endif()
  endforeach()
endif()
foreach(name IN LISTS listed)
  if(NOT name IN_LIST ran)
    list(APPEND faults "${name}: did not run")
  endif()
endforeach()

list(LENGTH listed cases)
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "${BENCH}: of ${cases} cases\n  ${text}")
endif()
message(STATUS "${BENCH}: ${cases} cases ran to their end")
