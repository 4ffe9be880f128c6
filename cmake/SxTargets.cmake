# Every folder is one static library of the sources that lie in it; a ui/ subfolder is a
# second library that may use Qt Widgets.
function(sx_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    file(GLOB _cpp CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT _cpp)
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One test executable per tests/ folder; every test carries the folder's name as its label.
# FIXTURES names the ctest fixture its tests need (pgcluster: the PostgreSQL test cluster).
function(sx_add_tests name label)
    cmake_parse_arguments(ARG "GUI" "FIXTURES" "DEPS" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT _src)
        return()
    endif()
    if(ARG_GUI)
        set(_main ${PROJECT_SOURCE_DIR}/tests/support/gtest_main_gui.cpp)
    else()
        set(_main ${PROJECT_SOURCE_DIR}/tests/support/gtest_main.cpp)
    endif()
    add_executable(${name} ${_src} ${_main})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/sxtestprint.h)
    target_compile_definitions(${name} PRIVATE
        SX_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
        SX_BINARY_DIR="${PROJECT_BINARY_DIR}")
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock Qt6::Test)
    set(_fixtures)
    if(ARG_FIXTURES)
        set(_fixtures FIXTURES_REQUIRED ${ARG_FIXTURES})
    endif()
    gtest_discover_tests(${name}
        PROPERTIES LABELS ${label} ${_fixtures} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        ENVIRONMENT_MODIFICATION "LC_ALL=set:C.UTF-8"
        DISCOVERY_TIMEOUT 60)
endfunction()

# Runs a records-server test executable once more with its servers on the PostgreSQL test cluster; its
# tests are named NAME.postgres.
function(sx_tests_also_on_postgres name label)
    gtest_discover_tests(${name} TEST_SUFFIX .postgres EXTRA_ARGS --database=postgres
        PROPERTIES LABELS ${label} FIXTURES_REQUIRED pgcluster ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        ENVIRONMENT_MODIFICATION "LC_ALL=set:C.UTF-8"
        DISCOVERY_TIMEOUT 60)
endfunction()
