# The content that tests and benchmarks read: the shipped content together with the test
# templates of tests/content/templates, which the game never loads. A folder in the build tree
# links to both, file by file (the template loader does not follow linked folders), so an edit
# to either is seen at once; a file added or removed runs CMake again.
set(KW_TEST_CONTENT "${CMAKE_BINARY_DIR}/test-content")
set(KW_SHIPPED_CONTENT "${CMAKE_SOURCE_DIR}/content")
# The folders are made once a configure run, whoever includes this first.
include_guard(GLOBAL)
# Only links live here, never the files they point to.
file(REMOVE_RECURSE "${KW_TEST_CONTENT}")
function(kw_link_content_files from to)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE "${from}" "${from}/*.json")
  foreach(f IN LISTS files)
    get_filename_component(dir "${to}/${f}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(CREATE_LINK "${from}/${f}" "${to}/${f}" SYMBOLIC)
  endforeach()
endfunction()
kw_link_content_files("${KW_SHIPPED_CONTENT}" "${KW_TEST_CONTENT}")
kw_link_content_files("${CMAKE_SOURCE_DIR}/tests/content/templates"
                      "${KW_TEST_CONTENT}/templates/tests")
