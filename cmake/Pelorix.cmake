# SPDX-License-Identifier: GPL-3.0-or-later

# Each src/<folder> gives static libraries, their sources listed by name:
#   pelorix_<folder>     the logic: Qt Core, the folder's own dependencies and the logic
#                        libraries of lower layers; never Widgets, WebEngine or a chart widget,
#                        so it runs in a test, a command-line tool or a benchmark without a display
#   pelorix_<folder>_<part>  where it must, a part of the logic in a library of its own that
#                        stands on the folder's logic library, so what needs the rest does not
#                        load its dependencies (pelorix_ftp_vault: the password at rest, with
#                        libsodium and the secret store; pelorix_workbook_commands and
#                        pelorix_core_gui: what needs Qt Gui, which the batch tool does without)
#   pelorix_<folder>_ui  the windows: the folder's logic libraries, Qt Widgets and what the
#                        windows need (window libraries of lower layers, QCustomPlot, ...)
# Layers are one-way (core -> workbook, xlsread, report, setup, ftp, help -> charts, playback
# -> app), so a folder's libraries link only libraries of folders below it (PELORIX_LAYER_<folder>).
# A new subsystem copies this, in src/charts/CMakeLists.txt:
#   pelorix_add_library(pelorix_charts
#       SOURCES chartdata.cpp chartdata.h
#       LIBS pelorix_core)
#   pelorix_add_library(pelorix_charts_ui
#       SOURCES quickchart.cpp quickchart.h
#       LIBS pelorix_charts Qt6::Widgets QCustomPlotQt6::QCustomPlotQt6)
# and its tests link the one they need: pelorix_add_test(tst_chartdata pelorix_charts).
# A library that links its own layer or one above, a source that includes a header of such a
# folder (#include "<folder>/..."), or a logic library that links windows, is refused when
# configuring; at the end of the folder every .cpp and .h there must belong to one of its
# targets.

set(PELORIX_LAYER_core 0)
# xlsread: the spreadsheet helper, a program of its own that the import starts; it speaks the
# frame protocol of core and nothing else of the program.
foreach(folder IN ITEMS workbook xlsread report setup ftp help)
    set(PELORIX_LAYER_${folder} 1)
endforeach()
set(PELORIX_LAYER_charts 2)
set(PELORIX_LAYER_playback 2)
set(PELORIX_LAYER_app 3)

# What a logic library may not reach, directly or through the libraries it links.
set(PELORIX_WINDOW_LIBRARIES "^(Qt6::(Widgets|WebEngine.*|Quick.*|PrintSupport|OpenGLWidgets|SvgWidgets)|QCustomPlot.*|.*_ui)$")

# pelorix_add_library(name SOURCES files... LIBS targets...): a static library of the listed
# files of the current folder (a header-only one is an interface library), seeing src/.
function(pelorix_add_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "pelorix_add_library(${name}): unexpected ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT name MATCHES "_ui$")
        _pelorix_refuse_windows(${name} "${arg_LIBS}")
    endif()
    _pelorix_refuse_upward(${name} "${arg_LIBS}")
    _pelorix_refuse_upward_includes(${name} "${arg_SOURCES}")
    set(compiled ${arg_SOURCES})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    if(compiled)
        add_library(${name} STATIC ${arg_SOURCES})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${arg_LIBS})
    else()
        add_library(${name} INTERFACE ${arg_SOURCES})
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${arg_LIBS})
    endif()
    _pelorix_check_folder_later()
endfunction()

# pelorix_add_test(name libs...): a Qt Test executable from name.cpp, run by CTest on the
# offscreen platform with test-mode standard paths.
function(pelorix_add_test name)
    add_executable(${name} ${name}.cpp)
    target_link_libraries(${name} PRIVATE pelorix_testsupport Qt6::Test ${ARGN})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELORIX_DATA_DIR=${PELORIX_DATA_DIR};PELORIX_SOURCE_DIR=${PROJECT_SOURCE_DIR};PELORIX_SECRET_STORE=file"
        TIMEOUT 300)
endfunction()

function(_pelorix_folder_of library out)
    string(REGEX REPLACE "^pelorix_([a-z0-9]+)(_[a-z0-9]+)?$" "\\1" folder ${library})
    set(${out} ${folder} PARENT_SCOPE)
endfunction()

# Whether src/<other> stands on a layer below src/<folder>.
function(_pelorix_is_below other folder out)
    if(DEFINED PELORIX_LAYER_${other} AND PELORIX_LAYER_${other} LESS PELORIX_LAYER_${folder})
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

function(_pelorix_refuse_upward name libs)
    _pelorix_folder_of(${name} folder)
    if(NOT DEFINED PELORIX_LAYER_${folder})
        message(FATAL_ERROR "${name}: give src/${folder} its layer (PELORIX_LAYER_${folder}) "
            "in cmake/Pelorix.cmake")
    endif()
    foreach(lib IN LISTS libs)
        if(NOT lib MATCHES "^pelorix_")
            continue()
        endif()
        _pelorix_folder_of(${lib} other)
        _pelorix_is_below(${other} ${folder} below)
        if(other STREQUAL folder)
            # The windows of a folder stand on its logic, and a part of the logic on the
            # folder's logic library, never the other way round.
            if(name STREQUAL "pelorix_${folder}_ui" AND NOT lib MATCHES "_ui$")
                continue()
            endif()
            if(NOT name MATCHES "_ui$" AND NOT name STREQUAL "pelorix_${folder}"
                AND lib STREQUAL "pelorix_${folder}")
                continue()
            endif()
        elseif(below)
            continue()
        endif()
        message(FATAL_ERROR "${name} may not link ${lib}: layers link only those below them "
            "(cmake/Pelorix.cmake)")
    endforeach()
endfunction()

# Links alone do not show what a source reaches: a header-only use of a folder above (a report
# including a chart header) links nothing and builds. So each listed source's own include lines
# are read too. This runs when configuring, as CI does afresh.
function(_pelorix_refuse_upward_includes name sources)
    _pelorix_folder_of(${name} folder)
    foreach(source IN LISTS sources)
        file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${source} includes
            REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
        foreach(line IN LISTS includes)
            string(REGEX MATCH "\"([A-Za-z0-9_]+)/" ignored "${line}")
            set(included ${CMAKE_MATCH_1})
            _pelorix_is_below(${included} ${folder} below)
            if(included STREQUAL folder OR below)
                continue()
            endif()
            string(STRIP "${line}" line)
            message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${source}: ${line}: src/${folder} "
                "may include only its own headers and those of folders below it "
                "(cmake/Pelorix.cmake)")
        endforeach()
    endforeach()
endfunction()

function(_pelorix_refuse_windows name libs)
    foreach(lib IN LISTS libs)
        if(lib MATCHES "${PELORIX_WINDOW_LIBRARIES}")
            message(FATAL_ERROR "${name} is a logic library and may not link ${lib}; "
                "windows go into ${name}_ui")
        endif()
        # Our own libraries are defined before their users (lower layers first), so what they
        # link is known here; imported Qt targets are judged by their name alone.
        if(TARGET ${lib} AND lib MATCHES "^pelorix_")
            get_target_property(below ${lib} INTERFACE_LINK_LIBRARIES)
            if(below)
                _pelorix_refuse_windows(${name} "${below}")
            endif()
        endif()
    endforeach()
endfunction()

function(_pelorix_check_folder_later)
    get_directory_property(deferred PELORIX_FOLDER_CHECK)
    if(NOT deferred)
        set_directory_properties(PROPERTIES PELORIX_FOLDER_CHECK ON)
        cmake_language(DEFER CALL _pelorix_check_folder)
    endif()
endfunction()

# Every source of the folder belongs to a target of it, so a new file cannot be left out of
# a build (or slip into the wrong one by a glob).
function(_pelorix_check_folder)
    file(GLOB present CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    get_directory_property(targets BUILDSYSTEM_TARGETS)
    set(listed)
    foreach(target IN LISTS targets)
        get_target_property(sources ${target} SOURCES)
        if(sources)
            list(APPEND listed ${sources})
        endif()
    endforeach()
    foreach(file IN LISTS present)
        if(NOT file IN_LIST listed)
            message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${file} belongs to no target; "
                "list it in the SOURCES of the library it is part of")
        endif()
    endforeach()
endfunction()
