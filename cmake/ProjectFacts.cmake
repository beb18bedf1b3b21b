# The project's facts (Project.cmake) for the scripts, one "name=value" line each:
#   cmake -P cmake/ProjectFacts.cmake
# version, service_origin (the default), updater_pubkey (the built-in key, Base64).
include("${CMAKE_CURRENT_LIST_DIR}/Project.cmake")
foreach(fact "version=${PELLORA_PROJECT_VERSION}"
             "service_origin=${PELLORA_DEFAULT_SERVICE_ORIGIN}"
             "updater_pubkey=${PELLORA_DEFAULT_UPDATER_PUBKEY}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${fact}")
endforeach()
