# Version-resource test files, built from the resource scripts beside this file at build time
# (no binary is kept in the tree). The tests find them through FERROWICK_VERSION_FIXTURES.
set(version_fixture_dir ${CMAKE_BINARY_DIR}/version-fixtures)
file(GLOB version_fixture_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fixtures/*.rc)
add_custom_command(
  OUTPUT ${version_fixture_dir}/.stamp
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/make-version-fixtures.sh ${version_fixture_dir}
  DEPENDS ${version_fixture_scripts} ${CMAKE_SOURCE_DIR}/scripts/make-version-fixtures.sh
  COMMENT "Building the version-resource test files")
add_custom_target(version_fixtures ALL DEPENDS ${version_fixture_dir}/.stamp)
if(WIN32)
  # The Windows tests run under Wine, which shows the host's root as drive Z:.
  set(version_fixture_path "Z:${version_fixture_dir}")
else()
  set(version_fixture_path "${version_fixture_dir}")
endif()
foreach(test_target platform_tests core_tests)
  if(TARGET ${test_target})
    add_dependencies(${test_target} version_fixtures)
    target_compile_definitions(${test_target}
                               PRIVATE FERROWICK_VERSION_FIXTURES="${version_fixture_path}")
  endif()
endforeach()
