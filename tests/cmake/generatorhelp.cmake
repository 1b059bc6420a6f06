# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DPYTHON=python3 -DBENCH=bench-folder -DWORK=folder -P generatorhelp.cmake: each log
# generator answers --help with its usage and refuses an option it does not know, and neither
# leaves a file behind (one wrote its whole log to a file named "--help").
foreach(script IN ITEMS make_sample.py make_log.py make_dense_log.py make_xls.py make_xlsx.py)
    foreach(word IN ITEMS --help --bogus)
        set(here ${WORK}/${script}${word})
        file(REMOVE_RECURSE ${here})
        file(MAKE_DIRECTORY ${here})
        execute_process(COMMAND ${PYTHON} ${BENCH}/${script} ${word} WORKING_DIRECTORY ${here}
            RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
        file(GLOB left ${here}/* ${here}/.*)
        if(left)
            message(FATAL_ERROR "${script} ${word} left ${left}")
        endif()
        string(FIND "${out}${err}" "${script}" named)
        if(named EQUAL -1)
            message(FATAL_ERROR "${script} ${word} showed no usage: ${out}${err}")
        endif()
        if(word STREQUAL "--help" AND NOT status EQUAL 0)
            message(FATAL_ERROR "${script} --help ended with ${status}: ${err}")
        endif()
        if(word STREQUAL "--bogus" AND status EQUAL 0)
            message(FATAL_ERROR "${script} --bogus was taken")
        endif()
    endforeach()
endforeach()
