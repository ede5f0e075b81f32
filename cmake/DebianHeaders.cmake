# Header-only libraries from Debian's packages (scripts/install-deps installs
# them), usable by every build. A MinGW build must not search the rest of
# /usr/include, which holds the host C library's headers, so a Windows build
# sees a folder of its own that holds only the library's headers.
#
#   tidewall_debian_headers(TARGET FOLDER)  e.g. (tw_json nlohmann)
#   then #include <FOLDER/...>
function(tidewall_debian_headers target folder)
  find_path(${target}_ROOT NAMES ${folder} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${target}_ROOT)
    message(FATAL_ERROR "/usr/include/${folder} not found: run scripts/install-deps")
  endif()
  add_library(${target} INTERFACE)
  if(TIDEWALL_WINDOWS)
    set(private ${CMAKE_BINARY_DIR}/debian-headers/${target})
    file(MAKE_DIRECTORY ${private})
    file(CREATE_LINK ${${target}_ROOT}/${folder} ${private}/${folder} SYMBOLIC)
    target_include_directories(${target} SYSTEM INTERFACE ${private})
  endif()
  # Native builds find it where the compiler looks anyway.
endfunction()
