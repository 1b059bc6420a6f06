# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DOUTER=dir -DWORK=dir -DPELORIX_SOURCE_DIR=dir -DGENERATOR=name -DCOMPILER=path
#     [-DLAUNCHER=program] [-DBUILD_TYPE=type] -P outerproject.cmake:
# configures the three-line outer project that adds Pelorix as a subdirectory, builds the batch
# tool there and finds neither Pelorix's tests nor its benchmarks in it.
function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "${what} failed:\n${out}${err}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

set(options -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${COMPILER})
if(LAUNCHER)
    list(APPEND options -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
if(BUILD_TYPE)
    list(APPEND options -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
endif()
run("configuring the outer project" ${CMAKE_COMMAND} -S ${OUTER} -B ${WORK} ${options}
    -DPELORIX_SOURCE_DIR=${PELORIX_SOURCE_DIR})
run("building pelorix2-report in it" ${CMAKE_COMMAND} --build ${WORK} --target pelorix2-report
    pelorix_help_ui --parallel 2)
if(NOT EXISTS ${WORK}/pelorix/bin/pelorix2-report)
    message(FATAL_ERROR "the batch tool is not in the subproject's bin folder")
endif()

run("listing the outer project's tests" ${CMAKE_CTEST_COMMAND} --test-dir ${WORK} -N)
if(NOT output MATCHES "Total Tests: 0")
    message(FATAL_ERROR "the outer project runs Pelorix's tests:\n${output}")
endif()
run("listing the outer project's targets" ${CMAKE_COMMAND} --build ${WORK} --target help)
if(output MATCHES "pelorix-bench|tst_")
    message(FATAL_ERROR "the outer project builds Pelorix's tests or benchmarks")
endif()
message(STATUS "Pelorix builds as a subdirectory, without its tests and benchmarks")
