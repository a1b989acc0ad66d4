# Read by ctest once the tests are discovered. A parallel run starts the tests in order of
# cost; without the times of an earlier run, these long ones would start anywhere and could
# be left running alone at the end.
foreach(name RecordTest.ThreeDropsTwoOfThemLargeAreAllTakenBack
             LargeDropTest.AHundredThousandFilesNeverStopTheWindow
             WorkerTest.LongDropKeepsTheWindowAnsweringAndShowsGrowingCounts
             WindowPlaceTest.HoldAndLargeDropNeverMoveOrResizeTheWindow)
  set_tests_properties(${name} PROPERTIES COST 1000)
endforeach()
