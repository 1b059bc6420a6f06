# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DPROGRAM=file -DFORBIDDEN=regex -P ForbiddenLibraries.cmake: fails when the program
# loads a shared library matching the regex (as ldd resolves them, so also indirectly).
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE loaded RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "ldd ${PROGRAM} failed")
endif()
# One library a line: "libX.so.6 => /path/libX.so.6 (0x...)"; its name comes first.
string(REPLACE "\n" ";" lines "${loaded}")
set(bad)
foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(REGEX MATCH "^[^ ]+" name "${line}")
    if(name MATCHES "${FORBIDDEN}")
        list(APPEND bad ${name})
    endif()
endforeach()
if(bad)
    list(REMOVE_DUPLICATES bad)
    message(FATAL_ERROR "${PROGRAM} loads ${bad}")
endif()
message(STATUS "${PROGRAM}: none of ${FORBIDDEN}")
