# tarvel_add_test(NAME <name> SOURCES <files...> LIBS <libs...> [OWN_MAIN] [LABELS <labels...>])
# One GoogleTest executable per subsystem; every test case is registered with ctest.
# OWN_MAIN: the sources bring their own main() (tests that need an application object).
# LABELS: ctest labels of every case; "tsan" puts the executable in the ThreadSanitizer run
# (target tsan_tests, `ctest -L tsan`), for code that runs on several threads.
function(tarvel_add_test)
    cmake_parse_arguments(T "OWN_MAIN" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest)
    if(NOT T_OWN_MAIN)
        target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
    endif()
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${T_NAME} PRIVATE
        TARVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TARVEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${T_NAME}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp"
                   LABELS "${T_LABELS}")
    if("tsan" IN_LIST T_LABELS)
        add_dependencies(tsan_tests ${T_NAME})
    endif()
endfunction()
