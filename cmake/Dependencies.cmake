# Every dependency is a Debian package; scripts/install-deps installs them.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PostgreSQL REQUIRED)
find_package(Boost 1.81 REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)

# Recast/Detour ship neither CMake nor pkg-config files.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
endforeach()
add_library(kw_recast INTERFACE)
target_include_directories(kw_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(kw_recast INTERFACE
  ${RECAST_DetourTileCache_LIBRARY} ${RECAST_DetourCrowd_LIBRARY}
  ${RECAST_Detour_LIBRARY} ${RECAST_Recast_LIBRARY})

# The window needs SDL2 and GLES; both are optional so that headless builds still work.
find_package(SDL2 CONFIG)
find_package(SDL2_mixer CONFIG)
pkg_check_modules(GLES IMPORTED_TARGET glesv2 egl)

if(KW_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KW_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
