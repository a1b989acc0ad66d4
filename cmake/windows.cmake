# Windows build with MinGW-w64: the program, and (64-bit) the tests run under Wine.
set(PL_FLAGS -Wall -Wextra -DWIN32_LEAN_AND_MEAN -DNOMINMAX -D_WIN32_WINNT=0x0601 -DWINVER=0x0601
             -DSTRICT)
target_compile_options(pl_pure PRIVATE ${PL_FLAGS})

add_library(pl_core STATIC
  src/common/MyCommon.cpp
  src/platform/text.cpp
  src/platform/errors.cpp
  src/platform/ui_seam.cpp
  src/platform/args.cpp
  src/platform/inifile.cpp
  src/platform/files.cpp
  src/platform/graphics.cpp
  src/platform/controls.cpp
  src/platform/dialogs.cpp
  src/platform/application.cpp
  src/mainform/PLmain.cpp
  src/mainform/PLmain_move.cpp
  src/mainform/PLmain_settings.cpp
  src/mainform/PLmain_layout.cpp
  src/mainform/PLmain_commands.cpp
  src/mainform/PLmain_newdir.cpp
  src/mainform/PLmain_shortcut.cpp)
target_compile_options(pl_core PRIVATE ${PL_FLAGS})
target_compile_definitions(pl_core PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601
                           WINVER=0x0601 STRICT)
target_link_libraries(pl_core PUBLIC pl_pure shell32 ole32 uuid comctl32 comdlg32 gdi32 user32)
set(PL_STATIC_LINK -static -static-libgcc -static-libstdc++)

add_executable(PathLeap WIN32 src/app/PathLeap.cpp src/app/PathLeap.rc)
target_compile_options(PathLeap PRIVATE ${PL_FLAGS})
target_link_libraries(PathLeap PRIVATE pl_core)
target_link_options(PathLeap PRIVATE ${PL_STATIC_LINK})

if(PATHLEAP_TESTS)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  add_executable(win_tests
    tests/shared/pathrules_test.cpp
    tests/shared/cmdline_test.cpp
    tests/shared/intread_test.cpp
    tests/win/testbed.cpp
    tests/win/fsutil.cpp
    tests/win/mycommon_test.cpp
    tests/win/mover_test.cpp
    tests/win/drop_test.cpp
    tests/win/window_test.cpp
    tests/win/settings_test.cpp
    tests/win/commands_test.cpp
    tests/win/newdir_test.cpp
    tests/win/shortcut_test.cpp
    tests/win/reliability_test.cpp)
  target_include_directories(win_tests PRIVATE tests/win)
  target_compile_options(win_tests PRIVATE ${PL_FLAGS})
  target_link_libraries(win_tests PRIVATE pl_core gtest)
  target_link_options(win_tests PRIVATE ${PL_STATIC_LINK})

  add_executable(process_tests tests/win/testbed.cpp tests/win/fsutil.cpp tests/win/process_test.cpp)
  target_include_directories(process_tests PRIVATE tests/win)
  target_compile_options(process_tests PRIVATE ${PL_FLAGS})
  target_link_libraries(process_tests PRIVATE pl_core gtest)
  target_link_options(process_tests PRIVATE ${PL_STATIC_LINK})
  add_dependencies(process_tests PathLeap)

  add_test(NAME win_tests COMMAND win_tests)
  add_test(NAME process_tests COMMAND process_tests $<TARGET_FILE:PathLeap>)
  set_tests_properties(win_tests process_tests PROPERTIES TIMEOUT 1200)

  add_executable(bench_mover bench/bench_mover.cpp tests/win/fsutil.cpp)
  target_include_directories(bench_mover PRIVATE tests/win)
  target_compile_options(bench_mover PRIVATE ${PL_FLAGS})
  target_link_libraries(bench_mover PRIVATE pl_core psapi)
  target_link_options(bench_mover PRIVATE ${PL_STATIC_LINK})
endif()
