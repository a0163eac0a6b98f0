# Every test writes its temporaries (scratch folders, sockets, captures) into a folder of this
# build's own, set as TMPDIR; once the run's last test has ended, that folder must be empty: a
# test that leaves something behind fails the run, naming what it left.
#   cmake -DFOLDER=... -DMODE=prepare|check -P temporaries.cmake
if(MODE STREQUAL "prepare")
    file(REMOVE_RECURSE ${FOLDER})
    file(MAKE_DIRECTORY ${FOLDER})
    return()
endif()
file(GLOB left RELATIVE ${FOLDER} ${FOLDER}/* ${FOLDER}/.*)
file(REMOVE_RECURSE ${FOLDER})
if(left)
    list(JOIN left "\n  " listing)
    message(FATAL_ERROR "the tests left behind in the temporary folder:\n  ${listing}")
endif()
