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
    tests/native/fuzz_test.cpp)
  target_compile_options(native_tests PRIVATE ${SAN})
  target_link_libraries(native_tests PRIVATE pl_pure GTest::gtest_main)
  add_test(NAME native_tests COMMAND native_tests)
endif()
