# Native Linux build: the pure helpers and their tests, under ASan and UBSan.
set(SAN -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
target_compile_options(pl_pure PRIVATE ${SAN})
target_link_options(pl_pure PUBLIC ${SAN})

if(PATHLEAP_TESTS)
  find_package(GTest REQUIRED)
  add_executable(native_tests
    tests/shared/pathrules_test.cpp
    tests/shared/cmdline_test.cpp
    tests/shared/intread_test.cpp
    tests/shared/numtext_test.cpp
    tests/native/fuzz_test.cpp)
  target_compile_options(native_tests PRIVATE ${SAN})
  target_link_libraries(native_tests PRIVATE pl_pure GTest::gtest_main)
  # Each case its own ctest test: the fuzz targets run side by side.
  include(GoogleTest)
  gtest_discover_tests(native_tests DISCOVERY_MODE PRE_TEST)

  # The release script run as a maintainer runs it, and its zips checked.
  add_executable(pe_version tests/release/pe_version.cpp)
  add_test(NAME release_zips
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/release/release_test.sh ${PROJECT_SOURCE_DIR}
                   $<TARGET_FILE:pe_version> ${PROJECT_VERSION})
  set_tests_properties(release_zips PROPERTIES TIMEOUT 1800)

  # A Linux program dragging files over X (XDND), as a Linux file manager does: the Windows
  # tests run it to drag onto the window under Wine.
  find_package(X11 REQUIRED)
  add_executable(xdnd_drag tests/x11/xdnd_drag.c)
  target_link_libraries(xdnd_drag PRIVATE X11::X11)
endif()
