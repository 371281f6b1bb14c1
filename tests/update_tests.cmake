# The update tests that talk HTTPS: one program, run by harness/update-https-session
# against the server double on 127.0.0.1:443 in private namespaces with a Wine session of
# its own (not the shared wine fixture). Needs root with the right to unshare, openssl,
# python3 and ip (iproute2).
file(GLOB https_update_sources CONFIGURE_DEPENDS update_https/*.cpp)
add_executable(https-update ${https_update_sources})
target_link_libraries(https-update PRIVATE zaro_test_support zaro_edition_original_native)
add_dependencies(https-update ${ZARO_TEST_DEPENDENCIES})
add_test(NAME https-update
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/harness/update-https-session ${CMAKE_BINARY_DIR}
            $<TARGET_FILE:https-update> --gtest_color=no)
set_tests_properties(https-update PROPERTIES
    TIMEOUT 600
    # The build folder value ends in a backslash, so it stands last in the list.
    ENVIRONMENT "ZARO_TEST_SOURCE_DIR=${source_dir_wine};ZARO_TEST_BUILD_DIR=${build_dir_wine}")
