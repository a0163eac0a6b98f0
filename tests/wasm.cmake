# The core's own tests built with em++ (libc++ 13) and run under node through ctest, so that
# what g++ accepts and libc++ 13 lacks fails here too. Left out of the core's folders: tests
# that run the native program, write files, capture stderr (node's file system has no
# descriptors to redirect), need libpng, zlib or giflib, drive the headless runner, or raise
# signals (the page has none).
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# The core: the demo, the machine, the host contract, the shared front-end room and the pieces
# of frontend/common that are plain arithmetic or tables.
file(GLOB_RECURSE TEST_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/display/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/driver/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/mouse/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/render/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/platform/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/frontend/common/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/frontend/session/*.cpp)
foreach(source ${TEST_SOURCES})
    file(READ ${source} text)
    if(text MATCHES "#include [<\"](png|zlib|gif_lib|curses|SDL[a-z_]*)\\.h[>\"]|runner_support|png_support|CaptureStd|HostSignals|common/gif.h|output_file|GLYPHDEMO_BINARY|frontend/headless/")
        list(REMOVE_ITEM TEST_SOURCES ${source})
    endif()
endforeach()
add_executable(glyphdemo_wasm_tests ${TEST_SOURCES})
target_link_libraries(glyphdemo_wasm_tests PRIVATE glyph_session glyph_common glyph_demo glyph_machine_parts gtest
                      gtest_main)
target_include_directories(glyphdemo_wasm_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(glyphdemo_wasm_tests PRIVATE
    GLYPHDEMO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
# Node's own file system, for the tests' data; memory as the tests need it.
target_link_options(glyphdemo_wasm_tests PRIVATE -sNODERAWFS -sALLOW_MEMORY_GROWTH
                    -sENVIRONMENT=node)
gtest_discover_tests(glyphdemo_wasm_tests DISCOVERY_TIMEOUT 120)
