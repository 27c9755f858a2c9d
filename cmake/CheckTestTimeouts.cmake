# Run as a test (cmake -DCTEST=… -DBUILD_DIR=… -P CheckTestTimeouts.cmake): fails, naming them,
# when any test registered in BUILD_DIR has no time limit of its own. A test without one would
# run for CTest's default of 25 minutes, or for ever where --timeout 0 is given, before a hang
# showed; the tests discovered from GoogleTest programs are read as CTest lists them, after
# discovery, so none escapes by being added at build time.
execute_process(COMMAND ${CTEST} --show-only=json-v1 WORKING_DIRECTORY ${BUILD_DIR}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ctest --show-only=json-v1 failed (${status})")
endif()
string(JSON count LENGTH "${listing}" tests)
if(count EQUAL 0)
    message(FATAL_ERROR "CTest lists no test in ${BUILD_DIR}")
endif()
# The usual answer, found in one pass over the listing: a TIMEOUT above 0 for every test.
# Reading each test's properties with string(JSON) parses the whole listing again at every
# call, seconds for 500 tests, and many more beside a suite that keeps every core busy; that
# reading is left to naming the tests where a limit is missing.
string(REGEX MATCHALL "\"name\" : \"TIMEOUT\",[ \n]*\"value\" : [0-9.]+" limits "${listing}")
list(LENGTH limits limitCount)
if(limitCount EQUAL count)
    set(allAboveZero TRUE)
    foreach(limit IN LISTS limits)
        string(REGEX REPLACE ".* : " "" value "${limit}")
        if(NOT value GREATER 0)
            set(allAboveZero FALSE)
        endif()
    endforeach()
    if(allAboveZero)
        message(STATUS "All ${count} tests have a TIMEOUT")
        return()
    endif()
endif()

set(without "")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    string(JSON name GET "${listing}" tests ${index} name)
    set(timeout "")
    string(JSON properties ERROR_VARIABLE noProperties GET "${listing}" tests ${index} properties)
    if(NOT noProperties)
        string(JSON propertyCount LENGTH "${properties}")
        if(propertyCount GREATER 0)
            math(EXPR lastProperty "${propertyCount} - 1")
            foreach(property RANGE ${lastProperty})
                string(JSON propertyName GET "${properties}" ${property} name)
                if(propertyName STREQUAL "TIMEOUT")
                    string(JSON timeout GET "${properties}" ${property} value)
                endif()
            endforeach()
        endif()
    endif()
    # 0 is no limit to CTest.
    if(NOT timeout GREATER 0)
        list(APPEND without "${name}")
    endif()
endforeach()
if(without)
    list(LENGTH without missing)
    list(JOIN without "\n  " names)
    message(FATAL_ERROR "${missing} of ${count} tests have no TIMEOUT:\n  ${names}")
endif()
message(STATUS "All ${count} tests have a TIMEOUT")
