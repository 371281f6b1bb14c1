# Per edition: the installation folder (made here from sample data unless a real one
# was given) and the installed-files manifest generated from it.

# A path below the build folder as the test session's Wine sees it: the build folder is
# drive T: there (tests/harness/wine-session maps it).
function(zaro_wine_path out path)
    file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${path})
    string(REPLACE "/" "\\" windows_path "${relative}")
    set(${out} "T:\\${windows_path}" PARENT_SCOPE)
endfunction()

set(ZARO_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${ZARO_GENERATED_DIR})

foreach(edition IN LISTS ZARO_EDITIONS)
    set(installation ${ZARO_INSTALLATION_${edition}})
    set(manifest_inc ${ZARO_GENERATED_DIR}/manifest-${edition}.inc)
    set(commands "")
    if(ZARO_MAKE_SAMPLE_${edition})
        set(helper_option "")
        if(edition STREQUAL "remastered-lus")
            set(helper_option --update-helper $<TARGET_FILE:update_helper_double>)
        endif()
        list(APPEND commands
            COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make_sample_installation.py
                    --edition ${edition} --out ${installation}
                    --game-runtime $<TARGET_FILE:game_runtime_double> ${helper_option})
    endif()
    add_custom_target(manifest-${edition} ALL
        ${commands}
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make_manifest.py
                --root ${installation} --out ${manifest_inc}
                --exclude launcher-${edition}.exe --exclude player-data-location.txt
        BYPRODUCTS ${manifest_inc}
        COMMENT "Installed-files manifest of ${edition}"
        VERBATIM)
    add_dependencies(manifest-${edition} game_runtime_double update_helper_double)
endforeach()

if(ZARO_SAMPLE_DATA)
    # A player-data folder that every sample installation points at.
    set(ZARO_SAMPLE_PLAYER_DATA ${ZARO_SAMPLE_DIR}/player-data)
    file(MAKE_DIRECTORY ${ZARO_SAMPLE_PLAYER_DATA})
    if(NOT EXISTS ${ZARO_SAMPLE_PLAYER_DATA}/controller.mpk)
        execute_process(COMMAND ${Python3_EXECUTABLE} -c
            "import sys; open(sys.argv[1], 'wb').write(bytes(32768))"
            ${ZARO_SAMPLE_PLAYER_DATA}/controller.mpk COMMAND_ERROR_IS_FATAL ANY)
    endif()
    file(WRITE ${ZARO_SAMPLE_PLAYER_DATA}/input.cfg "zaro-input 1\n# sample controller settings\n")
    zaro_wine_path(sample_rom ${ZARO_SAMPLE_DIR}/rom/zaro3150.z64)
    file(WRITE ${ZARO_SAMPLE_PLAYER_DATA}/rom-location.txt "${sample_rom}")
    zaro_wine_path(ZARO_SAMPLE_PLAYER_DATA_WINE ${ZARO_SAMPLE_PLAYER_DATA})
endif()
