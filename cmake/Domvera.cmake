# One library per source folder: every .cpp directly in DIR (and in the SUBDIRS
# given) belongs to it, so adding a file needs no edit here.
function(domvera_library name)
    cmake_parse_arguments(ARG "" "DIR" "SUBDIRS;DEPS" ${ARGN})
    set(globs ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
    foreach(sub IN LISTS ARG_SUBDIRS)
        list(APPEND globs ${ARG_DIR}/${sub}/*.cpp ${ARG_DIR}/${sub}/*.h)
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${globs})
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# One test program per test folder and its SUBDIRS, discovered by ctest. GUI
# programs get a QApplication and run on the offscreen platform, on a screen
# of the size our users have: 1366 x 768 less a task bar.
function(domvera_tests name)
    cmake_parse_arguments(ARG "GUI" "DIR;PLATFORM" "SUBDIRS;DEPS" ${ARGN})
    set(globs ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
    foreach(sub IN LISTS ARG_SUBDIRS)
        list(APPEND globs ${ARG_DIR}/${sub}/*.cpp ${ARG_DIR}/${sub}/*.h)
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${globs})
    if(NOT sources)
        return()
    endif()
    if(ARG_GUI)
        set(main ${PROJECT_SOURCE_DIR}/tests/support/main_gui.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/modalboxframe.cpp)
        set(qtlibs Qt6::Widgets Qt6::Test)
    else()
        set(main ${PROJECT_SOURCE_DIR}/tests/support/main_core.cpp)
        set(qtlibs Qt6::Core)
    endif()
    add_executable(${name} ${sources} ${main})
    if(DOMVERA_UNITY_TESTS)
        # A test file mostly compiles the same Qt and GoogleTest headers: in
        # batches they are read once per batch, which roughly halves a cold
        # build of the tests on a small machine.
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${DOMVERA_UNITY_BATCH})
        # A test file included into a batch counts as a header to GCC, which
        # then warns about every fixture of an anonymous namespace that a
        # test outside it derives from; compiled alone the same file is fine.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    if(ARG_GUI)
        # QTest's checks fail the GoogleTest test they stand in.
        target_compile_options(${name} PRIVATE
            -include ${PROJECT_SOURCE_DIR}/tests/support/qtestchecks.h)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support ${qtlibs} GTest::gtest GTest::gmock)
    # PLATFORM: the offscreen platform with options, e.g. a screen of its own.
    if(NOT ARG_PLATFORM)
        set(ARG_PLATFORM "offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/screen1366.json")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${ARG_PLATFORM}" TIMEOUT 300)
endfunction()
