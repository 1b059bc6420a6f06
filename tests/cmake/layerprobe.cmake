# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DPROBE=dir -DWORK=dir -DPELORIX_CMAKE_DIR=dir -DGENERATOR=name -P layerprobe.cmake:
# configures the probe's two folders; the one that includes a folder above its own must fail,
# naming the source and its include line, and the one that includes below must pass.
function(configure_probe folder result output)
    file(REMOVE_RECURSE ${WORK}/${folder})
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${PROBE} -B ${WORK}/${folder} -G ${GENERATOR}
        -DPROBE_FOLDER=${folder} -DPELORIX_CMAKE_DIR=${PELORIX_CMAKE_DIR}
        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    # CMake wraps its messages: one blank between words makes them searchable.
    string(REGEX REPLACE "[ \t\r\n]+" " " text "${out}${err}")
    set(${result} ${code} PARENT_SCOPE)
    set(${output} "${text}" PARENT_SCOPE)
endfunction()

configure_probe(charts code text)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "including a folder below was refused: ${text}")
endif()

configure_probe(report code text)
if(code EQUAL 0)
    message(FATAL_ERROR "src/report including charts/ configured")
endif()
set(expected "src/report/reachesup.h: #include \"charts/chartdata.h\": src/report may include only its own headers and those of folders below it")
string(FIND "${text}" "${expected}" at)
if(at LESS 0)
    message(FATAL_ERROR "the refusal does not say \"${expected}\": ${text}")
endif()
message(STATUS "an include of a folder above is refused, one below is taken")
