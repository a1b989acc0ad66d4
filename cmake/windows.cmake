# Windows build with MinGW-w64: the program, and (64-bit) the tests run under Wine.
# Warnings, defines and static linking, set once for every Windows target.
add_library(pl_windows INTERFACE)
target_compile_options(pl_windows INTERFACE -Wall -Wextra)
target_compile_definitions(pl_windows INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX
                           _WIN32_WINNT=0x0601 WINVER=0x0601 STRICT)
target_link_options(pl_windows INTERFACE -static -static-libgcc -static-libstdc++)
# The release program is small: optimised for size, every unused function and datum dropped,
# no symbols.
target_compile_options(pl_windows INTERFACE
  $<$<CONFIG:Release>:-Os -ffunction-sections -fdata-sections -fno-rtti>)
# Function statics are not guarded across threads, in the tests' build as in the release:
# what the program shares between its threads is set up before the first thread starts.
target_compile_options(pl_windows INTERFACE -fno-threadsafe-statics)
target_link_options(pl_windows INTERFACE $<$<CONFIG:Release>:-Wl,--gc-sections -s>)
target_link_libraries(pl_pure PUBLIC pl_windows)

add_library(pl_core STATIC
  src/platform/text.cpp
  src/platform/errors.cpp
  src/platform/uitext.cpp
  src/platform/ui_seam.cpp
  src/platform/system_functions.cpp
  src/platform/shell.cpp
  src/platform/args.cpp
  src/platform/inifile.cpp
  src/platform/fs/pathtext.cpp
  src/platform/fs/folders.cpp
  src/platform/fs/identity.cpp
  src/platform/fs/listing.cpp
  src/platform/fs/move.cpp
  src/platform/fs/copy.cpp
  src/platform/fs/partial.cpp
  src/platform/fs/infolder.cpp
  src/platform/fs/copy_bytes.cpp
  src/platform/record.cpp
  src/platform/owner.cpp
  src/platform/record_lock.cpp
  src/platform/graphics.cpp
  src/platform/window.cpp
  src/platform/controls.cpp
  src/platform/statusbar.cpp
  src/platform/dialogs.cpp
  src/platform/droptarget.cpp
  src/platform/heldtip.cpp
  src/platform/application.cpp
  src/common/MyCommon.cpp
  src/mainform/PLmain.cpp
  src/mainform/PLmain_move.cpp
  src/mainform/DropJob.cpp
  src/mainform/DropWorker.cpp
  src/mainform/DropMover.cpp
  src/mainform/DropWalk.cpp
  src/mainform/DropAhead.cpp
  src/mainform/DropUndo.cpp
  src/mainform/DropTidy.cpp
  src/mainform/DropPaths.cpp
  src/mainform/JournalFormat.cpp
  src/mainform/JournalFolder.cpp
  src/mainform/PLmain_drops.cpp
  src/mainform/PLmain_record.cpp
  src/mainform/RecordOpen.cpp
  src/mainform/PLmain_settings.cpp
  src/mainform/PLmain_layout.cpp
  src/mainform/PLmain_commands.cpp
  src/mainform/PLmain_recent.cpp
  src/mainform/DropHandOver.cpp
  src/mainform/PLmain_newdir.cpp
  src/mainform/PLmain_shortcut.cpp
  src/mainform/PLmain_history.cpp
  src/mainform/HistoryRead.cpp
  src/mainform/HistoryWindow.cpp
  src/mainform/HistoryWindow_keys.cpp)
target_link_libraries(pl_core PUBLIC pl_pure ole32 comctl32 gdi32 user32 advapi32 uuid)
configure_file(src/app/version.h.in generated/pathleap_version.h @ONLY)
target_include_directories(pl_core PUBLIC ${PROJECT_BINARY_DIR}/generated)

add_executable(PathLeap WIN32 src/app/PathLeap.cpp src/app/terminate.cpp src/app/PathLeap.rc)
target_include_directories(PathLeap PRIVATE ${PROJECT_BINARY_DIR}/generated)
target_link_libraries(PathLeap PRIVATE pl_core)
# The resource compiler's inputs are not scanned for: name them.
set_source_files_properties(src/app/PathLeap.rc PROPERTIES OBJECT_DEPENDS
  "${PROJECT_SOURCE_DIR}/src/app/PathLeap.ico;${PROJECT_SOURCE_DIR}/src/app/PathLeap.manifest;${PROJECT_BINARY_DIR}/generated/pathleap_version.h")
add_custom_command(TARGET PathLeap POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:PathLeap> -P ${PROJECT_SOURCE_DIR}/cmake/print-size.cmake
  VERBATIM)
# What the start-up benchmark compares the program with, built the same way.
add_executable(minimal_window WIN32 EXCLUDE_FROM_ALL bench/minimal_window.cpp)
target_link_libraries(minimal_window PRIVATE pl_windows)
add_executable(minimal_controls WIN32 EXCLUDE_FROM_ALL bench/minimal_window.cpp)
target_compile_definitions(minimal_controls PRIVATE WITH_COMMON_CONTROLS)
target_link_libraries(minimal_controls PRIVATE pl_windows comctl32)

if(PATHLEAP_TESTS)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  # What the Windows tests and the benchmark share: folders, files, drops.
  add_library(pl_testsupport STATIC tests/support/fsutil.cpp tests/support/pinger.cpp)
  target_include_directories(pl_testsupport PUBLIC tests/support)
  target_link_libraries(pl_testsupport PUBLIC pl_core)

  add_library(pl_testbed STATIC tests/win/testbed.cpp tests/win/copyfile2_double.cpp)
  target_include_directories(pl_testbed PUBLIC tests/win)
  target_link_libraries(pl_testbed PUBLIC pl_testsupport gtest uuid)

  add_executable(win_tests
    tests/shared/pathrules_test.cpp
    tests/shared/cmdline_test.cpp
    tests/shared/intread_test.cpp
    tests/shared/numtext_test.cpp
    tests/win/mycommon_test.cpp
    tests/win/names_test.cpp
    tests/win/identity_test.cpp
    tests/win/volumes_test.cpp
    tests/win/system_functions_test.cpp
    tests/win/mover_test.cpp
    tests/win/crossvolume_test.cpp
    tests/win/drop_test.cpp
    tests/win/worker_test.cpp
    tests/win/failures_test.cpp
    tests/win/record_test.cpp
    tests/win/journals_test.cpp
    tests/win/undo_test.cpp
    tests/win/folderpair_test.cpp
    tests/win/journal_test.cpp
    tests/win/window_test.cpp
    tests/win/settings_test.cpp
    tests/win/commands_test.cpp
    tests/win/newdir_test.cpp
    tests/win/recent_test.cpp
    tests/win/handover_test.cpp
    tests/win/shortcut_test.cpp
    tests/win/reliability_test.cpp
    tests/win/droptarget_test.cpp
    tests/win/copydrop_test.cpp
    tests/win/dragtext_test.cpp
    tests/win/droplist_test.cpp
    tests/win/largedrop_test.cpp
    tests/win/spellings_test.cpp
    tests/win/refused_test.cpp
    tests/win/internal_error_test.cpp
    tests/win/windowplace_test.cpp
    tests/win/startup_test.cpp
    tests/win/history_test.cpp)
  target_link_libraries(win_tests PRIVATE pl_testbed)

  add_executable(process_tests tests/win/process_test.cpp)
  target_link_libraries(process_tests PRIVATE pl_testbed)
  add_dependencies(process_tests PathLeap)

  include(GoogleTest)
  # Each test case is its own ctest test, found at test time under the emulator. Each takes
  # one of the test bed's slots (a Wine prefix and a screen of its own, scripts/testbed.sh)
  # when ctest is given the slots' resource file; without it the property is ignored.
  gtest_discover_tests(win_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES TIMEOUT 300 RESOURCE_GROUPS slot:1)
  # The window on a code page 1252 system: the same program under an English locale.
  add_test(NAME CodePage1252.EveryLetterOfTheLabelIsDrawn
           COMMAND win_tests --gtest_filter=CodePage1252Test.*)
  set_tests_properties(CodePage1252.EveryLetterOfTheLabelIsDrawn PROPERTIES TIMEOUT 300
                       RESOURCE_GROUPS slot:1
                       ENVIRONMENT "PL_WINE_LOCALE=C.UTF-8;PL_EXPECT_CODE_PAGE_1252=1")
  gtest_discover_tests(process_tests EXTRA_ARGS $<TARGET_FILE:PathLeap>
                       DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES TIMEOUT 300 RESOURCE_GROUPS slot:1)
  # Read after the discovered tests: the longest start first in a parallel run.
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
               ${PROJECT_SOURCE_DIR}/tests/win/long_tests.cmake)

  # Figures for the drop's list and the window's answers (not a test): see
  # docs/windows-check.md.
  add_executable(drop_measure tests/win/drop_measure.cpp)
  target_include_directories(drop_measure PRIVATE tests/win)
  target_link_libraries(drop_measure PRIVATE pl_testsupport shell32)
  target_link_options(drop_measure PRIVATE -municode)
  add_executable(bench_mover bench/bench_mover.cpp)
  target_link_libraries(bench_mover PRIVATE pl_testsupport psapi)
  target_link_options(bench_mover PRIVATE -municode)
  add_executable(bench_history bench/bench_history.cpp)
  target_link_libraries(bench_history PRIVATE pl_core psapi)
  target_link_options(bench_history PRIVATE -municode)
  add_executable(bench_startup bench/bench_startup.cpp)
  target_link_libraries(bench_startup PRIVATE pl_core)
  target_link_options(bench_startup PRIVATE -municode)
endif()
