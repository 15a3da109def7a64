# Run by CTest each time it reads the build's tests: lists the tests of one GoogleTest binary and
# adds one CTest test per suite, which runs that suite's tests in one process, in their order.
#
# zest_add_suite_tests(binary NAME target WORKING_DIRECTORY dir LAUNCHER command...)
#   NAME       the binary's target, named by the test that reports a binary not yet built
#   LAUNCHER   the command that starts the binary with the test environment
function(zest_add_suite_tests executable)
    cmake_parse_arguments(ARG "" "NAME;WORKING_DIRECTORY" "LAUNCHER" ${ARGN})
    if(NOT EXISTS "${executable}")
        add_test("${ARG_NAME}_NOT_BUILT" "${ARG_NAME}_NOT_BUILT")
        return()
    endif()
    execute_process(COMMAND ${ARG_LAUNCHER} "${executable}" --gtest_list_tests
                    WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}"
                    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
                    TIMEOUT 60)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR
                "${executable} --gtest_list_tests failed (${result}):\n${listing}${errors}")
    endif()
    # The comments after parameterised names ("# GetParam() = ...") may hold any character.
    string(REGEX REPLACE "#[^\n]*" "" listing "${listing}")
    string(REPLACE ";" "" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
        # A suite's line is its name and a dot; its tests follow, indented.
        if(line MATCHES "^([^ ]+)\\. *$")
            set(suite "${CMAKE_MATCH_1}")
            add_test("${suite}" ${ARG_LAUNCHER} "${executable}" "--gtest_filter=${suite}.*")
            set_tests_properties("${suite}" PROPERTIES WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}")
        endif()
    endforeach()
endfunction()
