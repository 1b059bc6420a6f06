# SPDX-License-Identifier: GPL-3.0-or-later

# pelorix_add_library(name qt-and-other-deps...): one static library from the .cpp files of the
# current source folder.
function(pelorix_add_library name)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# pelorix_add_test(name libs...): a Qt Test executable from name.cpp, run by CTest on the
# offscreen platform with test-mode standard paths.
function(pelorix_add_test name)
    add_executable(${name} ${name}.cpp)
    target_link_libraries(${name} PRIVATE pelorix_testsupport Qt6::Test ${ARGN})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELORIX_DATA_DIR=${PELORIX_DATA_DIR};PELORIX_SOURCE_DIR=${CMAKE_SOURCE_DIR};PELORIX_SECRET_STORE=file"
        TIMEOUT 300)
endfunction()
