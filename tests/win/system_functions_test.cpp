#include <gtest/gtest.h>

#include "platform/system_functions.h"

using namespace pl;

// The table is filled at start-up; under Wine every function but the system's copy is there
// (Wine has no CopyFile2).
TEST(SystemFunctionsTest, StartUpFindsWhatTheSystemHas) {
  const SystemFunctions& f = System();
  EXPECT_TRUE(f.queryDirectoryFile && f.queryInformationFile && f.statusToError);
  EXPECT_TRUE(f.getDpiForWindow && f.shutdownBlockReasonCreate && f.shutdownBlockReasonDestroy);
  EXPECT_TRUE(f.dragQueryFile && f.dragFinish && f.browseForFolder && f.specialFolderLocation);
  EXPECT_TRUE(f.pathFromListEx && f.pathFromList && f.shellExecute);
  EXPECT_TRUE(f.chooseColor && f.chooseFont);
  const bool kernelHasCopyFile2 =
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CopyFile2") != nullptr;
  EXPECT_EQ(kernelHasCopyFile2, f.copyFile2 != nullptr);
}
