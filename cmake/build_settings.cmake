# The build settings: update host, expected ROM digest and the installation folder of
# each edition from which its manifest is made. The sample configuration makes its
# own data; a release configuration must be given every value.
option(ZARO_SAMPLE_DATA "Use the sample installations and ROM that the build makes" ON)
set(ZARO_UPDATE_HOST "" CACHE STRING "Host name of the update server")
set(ZARO_EXPECTED_ROM_SHA1 "" CACHE STRING "SHA-1 of the supported ROM in .z64 order")
foreach(edition IN LISTS ZARO_EDITIONS)
    set(ZARO_INSTALLATION_${edition} "" CACHE PATH "Installation folder of ${edition}")
endforeach()

set(ZARO_SAMPLE_DIR ${CMAKE_BINARY_DIR}/sample)

if(ZARO_SAMPLE_DATA)
    if(ZARO_UPDATE_HOST STREQUAL "")
        set(ZARO_UPDATE_HOST localhost)
    endif()
    # The sample ROM is data the tests need before anything is built.
    execute_process(
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make_sample_rom.py
                --out-dir ${ZARO_SAMPLE_DIR}/rom
        OUTPUT_VARIABLE sample_rom_sha1 OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    if(ZARO_EXPECTED_ROM_SHA1 STREQUAL "")
        set(ZARO_EXPECTED_ROM_SHA1 ${sample_rom_sha1})
    endif()
    foreach(edition IN LISTS ZARO_EDITIONS)
        if(ZARO_INSTALLATION_${edition} STREQUAL "")
            set(ZARO_INSTALLATION_${edition} ${ZARO_SAMPLE_DIR}/${edition})
            set(ZARO_MAKE_SAMPLE_${edition} ON)
        endif()
    endforeach()
else()
    set(missing "")
    foreach(name ZARO_UPDATE_HOST ZARO_EXPECTED_ROM_SHA1)
        if(${name} STREQUAL "")
            list(APPEND missing ${name})
        endif()
    endforeach()
    foreach(edition IN LISTS ZARO_EDITIONS)
        if(ZARO_INSTALLATION_${edition} STREQUAL "" OR NOT IS_DIRECTORY "${ZARO_INSTALLATION_${edition}}")
            list(APPEND missing ZARO_INSTALLATION_${edition})
        endif()
    endforeach()
    if(missing)
        list(JOIN missing ", " missing_text)
        message(FATAL_ERROR "A release build needs real values for: ${missing_text}")
    endif()
endif()

if(NOT ZARO_EXPECTED_ROM_SHA1 MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "ZARO_EXPECTED_ROM_SHA1 must be 40 lower-case hex digits")
endif()
string(LENGTH "${ZARO_EXPECTED_ROM_SHA1}" sha1_length)
if(NOT sha1_length EQUAL 40)
    message(FATAL_ERROR "ZARO_EXPECTED_ROM_SHA1 must be 40 lower-case hex digits")
endif()
if(NOT ZARO_UPDATE_HOST MATCHES "^[A-Za-z0-9.-]+$")
    message(FATAL_ERROR "ZARO_UPDATE_HOST must be a plain host name")
endif()
