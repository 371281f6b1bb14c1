# The update tests that talk HTTPS: one program, run by harness/update-https-session
# against the server double on 127.0.0.1:443 in private namespaces with a Wine session of
# its own (not the shared wine fixture). Needs root with the right to unshare, openssl,
# python3 and ip (iproute2).
file(GLOB https_update_sources CONFIGURE_DEPENDS update_https/*.cpp)
add_executable(https-update ${https_update_sources})
target_link_libraries(https-update PRIVATE zaro_test_support zaro_edition_original_native)
add_dependencies(https-update ${ZARO_TEST_DEPENDENCIES})

# zaro_add_https_update_test(NAME FILTER): the tests FILTER selects, in an update test session
# of their own, so that sessions of slow servers run beside each other.
function(zaro_add_https_update_test name filter)
    add_test(NAME ${name}
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/harness/update-https-session ${CMAKE_BINARY_DIR}
                $<TARGET_FILE:https-update> --gtest_color=no --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT 600
        # The build folder value ends in a backslash, so it stands last in the list.
        ENVIRONMENT "ZARO_UPDATE_SESSION_NAME=${name};ZARO_TEST_SOURCE_DIR=${source_dir_wine};ZARO_TEST_BUILD_DIR=${build_dir_wine}")
endfunction()

zaro_add_https_update_test(https-update -slow_update_server.*)
# Each of these waits for the launcher's time-outs and deadlines, some 15 to 30 s.
zaro_add_https_update_test(https-update-slow-response
    slow_update_server.headers_after_20_seconds:slow_update_server.silent_tls_peer)
zaro_add_https_update_test(https-update-slow-feed slow_update_server.trickling_feed)
zaro_add_https_update_test(https-update-slow-download
    slow_update_server.trickling_download:slow_update_server.steady_download_past_15_seconds)
