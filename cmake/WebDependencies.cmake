# The browser build's dependencies (emscripten). The header-only Debian packages (nlohmann-json,
# fmt, glm, stb) are used as they are, through a folder of links to their headers alone: the
# host's include folder itself must never reach the WebAssembly compiler, whose C library is its
# own. Recast/Detour is compiled from the sources of Debian's package
# (scripts/install-web-deps fetches them into the build folder), so both builds run the same
# navigation code.

# Each header folder is looked up on the host, outside emscripten's sysroot.
set(KW_WEB_INCLUDE_DIR "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${KW_WEB_INCLUDE_DIR}")
foreach(entry "nlohmann;nlohmann/json.hpp" "fmt;fmt/format.h" "glm;glm/glm.hpp"
              "stb;stb/stb_truetype.h")
  list(GET entry 0 name)
  list(GET entry 1 probe)
  find_path(KW_HOST_${name}_ROOT ${probe} PATHS /usr/include /usr/local/include
            NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
  if(NOT EXISTS "${KW_WEB_INCLUDE_DIR}/${name}")
    file(CREATE_LINK "${KW_HOST_${name}_ROOT}/${name}" "${KW_WEB_INCLUDE_DIR}/${name}" SYMBOLIC)
  endif()
endforeach()

add_library(kw_web_headers INTERFACE)
target_include_directories(kw_web_headers SYSTEM INTERFACE "${KW_WEB_INCLUDE_DIR}")
add_library(nlohmann_json::nlohmann_json ALIAS kw_web_headers)
add_library(glm::glm ALIAS kw_web_headers)

# fmt as headers alone: Debian's compiled library is for the host.
add_library(kw_web_fmt INTERFACE)
target_link_libraries(kw_web_fmt INTERFACE kw_web_headers)
target_compile_definitions(kw_web_fmt INTERFACE FMT_HEADER_ONLY)
add_library(fmt::fmt ALIAS kw_web_fmt)

add_library(kw_web_stb INTERFACE)
target_include_directories(kw_web_stb SYSTEM INTERFACE "${KW_WEB_INCLUDE_DIR}/stb")
add_library(PkgConfig::STB ALIAS kw_web_stb)

# Threads are not used by the browser build: its network clients run on the page's event loop.
add_library(kw_web_threads INTERFACE)
add_library(Threads::Threads ALIAS kw_web_threads)

# Library gaps of emscripten's libc++ (its coroutines are still experimental, and it has no
# floating-point from_chars) are filled by small headers of our own, searched first.
add_compile_options(-Wno-deprecated-experimental-coroutine)
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/platform/web/compat")
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

set(KW_RECAST_SOURCE_DIR "" CACHE PATH
    "The recastnavigation sources of Debian's source package (scripts/install-web-deps fetches them)")
if(NOT EXISTS "${KW_RECAST_SOURCE_DIR}/Detour/Source/DetourNavMesh.cpp")
  message(FATAL_ERROR "KW_RECAST_SOURCE_DIR must name the recastnavigation sources; "
                      "scripts/install-web-deps fetches them")
endif()
set(kw_recast_sources)
set(kw_recast_includes)
foreach(part Recast Detour DetourCrowd DetourTileCache)
  file(GLOB part_sources "${KW_RECAST_SOURCE_DIR}/${part}/Source/*.cpp")
  list(APPEND kw_recast_sources ${part_sources})
  list(APPEND kw_recast_includes "${KW_RECAST_SOURCE_DIR}/${part}/Include")
endforeach()
add_library(kw_recast STATIC ${kw_recast_sources})
target_include_directories(kw_recast SYSTEM PUBLIC ${kw_recast_includes})
# Their own warnings are not ours to fix.
target_compile_options(kw_recast PRIVATE -w)
# Recast's sources repeat file-scope helpers (vequal, prev, next...) from file to file: each is
# compiled on its own in the web preset's unity build. They are quick to compile.
set_target_properties(kw_recast PROPERTIES UNITY_BUILD OFF)

# The web preset compiles each library a batch of sources at a time (a unity build: the shared
# headers' templates are compiled once a batch rather than once a source, which about halves the
# build). A source whose file-scope helpers share a name with another source's of the same
# library is compiled alone; the list is applied once every library is defined.
set(KW_WEB_UNITY_ALONE
  abilities/heal.cpp
  menus/menu_button_actions.cpp
  menus/start_settings_script.cpp
  menus/ui.cpp
  online/network_script.cpp)
function(kw_web_unity_alone)
  foreach(source ${KW_WEB_UNITY_ALONE})
    get_filename_component(dir "${CMAKE_SOURCE_DIR}/${source}" DIRECTORY)
    set_source_files_properties("${CMAKE_SOURCE_DIR}/${source}" DIRECTORY "${dir}"
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL kw_web_unity_alone)
