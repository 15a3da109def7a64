# Runs the survival cafe twice with one seed and the greedy player, and fails unless both runs
# print the same output once the wall time is cut from the report line. SECOND_RUN, when given,
# is an option of the second run only (--thread: the level loads on the loading thread).
set(ENV{SDL_VIDEODRIVER} dummy)
set(ENV{SDL_AUDIODRIVER} dummy)
foreach(run 1 2)
    set(extra)
    if(run EQUAL 2 AND DEFINED SECOND_RUN)
        set(extra ${SECOND_RUN})
    endif()
    execute_process(COMMAND ${LEVEL_SIM} --survival 1 --seed 11 --seconds 60 --player greedy
                            --game ${GAME} ${extra}
                    OUTPUT_VARIABLE output RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "level-sim failed: ${status}")
    endif()
    string(REGEX REPLACE " \\| wall [^\n]*" "" report${run} "${output}")
endforeach()
if(NOT report1 STREQUAL report2)
    message(FATAL_ERROR "two runs of one seed differ:\n${report1}\n---\n${report2}")
endif()
message(STATUS "${report1}")
