# nlohmann json is header-only. Expose only its own folder to the cross compiler,
# never the host's whole /usr/include.
set(ZARO_NLOHMANN_DIR /usr/include/nlohmann CACHE PATH "Folder of nlohmann/json.hpp")
if(NOT EXISTS ${ZARO_NLOHMANN_DIR}/json.hpp)
    message(FATAL_ERROR "nlohmann json not found at ${ZARO_NLOHMANN_DIR}; install nlohmann-json3-dev")
endif()
set(nlohmann_include ${CMAKE_BINARY_DIR}/third_party/include)
file(MAKE_DIRECTORY ${nlohmann_include})
file(CREATE_LINK ${ZARO_NLOHMANN_DIR} ${nlohmann_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${nlohmann_include})
