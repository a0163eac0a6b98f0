# Fails, naming the files, when a C++ source of the tree is not laid out as clang-format lays it.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/display/*.cpp
    ${SOURCE_DIR}/display/*.h ${SOURCE_DIR}/driver/*.cpp ${SOURCE_DIR}/driver/*.h
    ${SOURCE_DIR}/examples/*.cpp ${SOURCE_DIR}/examples/*.h
    ${SOURCE_DIR}/frontend/*.cpp ${SOURCE_DIR}/frontend/*.h ${SOURCE_DIR}/fuzz/*.cpp
    ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/mouse/*.cpp ${SOURCE_DIR}/mouse/*.h
    ${SOURCE_DIR}/platform/*.cpp ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/render/*.cpp
    ${SOURCE_DIR}/render/*.h ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h)
set(unformatted "")
foreach(source ${sources})
    execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${source}
        WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(NOT status EQUAL 0)
        list(APPEND unformatted ${source})
    endif()
endforeach()
if(unformatted)
    list(JOIN unformatted "\n  " listing)
    message(FATAL_ERROR "not laid out by clang-format (run ./dev.sh format):\n  ${listing}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources laid out by clang-format")
