# Every *Test.cpp in the calling folder becomes its own GoogleTest executable linked to LIBS,
# so one half-finished test file never stops the others from building. MAIN names the library
# that gives them main (GoogleTest's own when left out).
# LABELS takes exactly one label: gtest_discover_tests flattens the property list, so a second
# label would swallow the properties that follow it (fixtures, timeouts) without a word.
function(vantelo_add_gtests)
    cmake_parse_arguments(ARG "" "LABELS;MAIN" "LIBS;PROPERTIES" ${ARGN})
    list(LENGTH ARG_LABELS label_count)
    if(NOT label_count EQUAL 1 OR ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "vantelo_add_gtests: give exactly one label (got '${ARG_LABELS}' ${ARG_UNPARSED_ARGUMENTS})")
    endif()
    if(NOT ARG_MAIN)
        set(ARG_MAIN GTest::gtest_main)
    endif()
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
    foreach(source ${test_sources})
        get_filename_component(name ${source} NAME_WE)
        add_executable(${name} ${source})
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest ${ARG_MAIN} GTest::gmock)
        target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
        set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
        # Tests are named by their suite, test and case name only: by default the printed
        # parameter is appended too, which for a struct is its bytes (addresses included), and
        # CTest pads every line of its output to the longest name.
        # Listing a test program's tests loads Qt and GStreamer: on a busy machine that takes
        # longer than the default 5 s, after which CTest runs no test at all.
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 120
            NO_PRETTY_VALUES
            WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
            PROPERTIES LABELS "${ARG_LABELS}" ${ARG_PROPERTIES})
    endforeach()
endfunction()
