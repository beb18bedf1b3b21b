# Builds one include probe and checks the outcome: EXPECT is "refused" (the
# header must not be found from that room) or "compiles".
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target "${TARGET}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(EXPECT STREQUAL "compiles")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${HEADER} should be reachable from this room:\n${output}")
    endif()
elseif(result EQUAL 0)
    message(FATAL_ERROR "${HEADER} was included from a room that must not see it")
elseif(NOT output MATCHES "${HEADER}: No such file")
    message(FATAL_ERROR "the probe failed, but not because ${HEADER} was unseen:\n${output}")
endif()
