# The source is split into rooms, each a library that links only the rooms below
# it. A room's headers are visible only through a view folder that holds links
# to them, so a room that includes a header of a room above it (or of one it
# does not link) fails to compile.
#
# pellora_room(<name> DIR <folder under src> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# makes the target pellora_<name>: a static library of <folder>/*.cpp, or a
# header-only interface library when the folder has no sources.
function(pellora_room name)
    cmake_parse_arguments(ROOM "" "DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
    set(view "${PROJECT_BINARY_DIR}/rooms/${name}")
    file(REMOVE_RECURSE "${view}")
    file(MAKE_DIRECTORY "${view}/${ROOM_DIR}")
    file(GLOB headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${ROOM_DIR}/*.hpp")
    foreach(header ${headers})
        get_filename_component(file_name "${header}" NAME)
        file(CREATE_LINK "${header}" "${view}/${ROOM_DIR}/${file_name}" SYMBOLIC)
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${ROOM_DIR}/*.cpp")
    set(target pellora_${name})
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC "${view}")
        target_link_libraries(${target} PUBLIC ${ROOM_DEPS} PRIVATE ${ROOM_PRIVATE_DEPS})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${view}")
        target_link_libraries(${target} INTERFACE ${ROOM_DEPS})
    endif()
endfunction()
