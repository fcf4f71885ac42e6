# The engine's and the game's suites as wasm, run under node: the web build's compiler and
# library, so that a portability fault fails a test. The programs see the machine's own files
# (NODERAWFS): the fixtures, and the temporary folder the tests make their scratch folders in.
#
# A few tests need what a wasm program does not have (threads, subprocesses, locks against
# another holder, named pipes, file size limits). They are listed here by reason, labelled
# "needs-host" and disabled (ctest shows them as not run); every other test is labelled "wasm".
# The tests of the orvane executable itself (those behind ORVANE_BINARY) are not built here: the
# web build makes no such executable, and they start it as a subprocess.
set(orvane_wasm_needs_host
    # threads: the build has none (a browser page runs the game on its one main thread)
    BlockPool.EachThreadHasItsOwnPoolAndABlockMayBeGivenOnAnother
    TimeTest.InboxDeliversMessagesFromOtherThreadsOnTheMainThread
    PlainSingletonTest.RacingFirstCallersOfTheLockedVariantShareOneInstance
    SDKManagerTest.RepliesArriveThroughTheInboxFromAnyThreadOnTheNextFrame
    HostileContent.ContentAtTheDepthCapsFitsAPhoneThreadsStack
    # subprocesses (fork), among them those run within a memory limit
    ProfileCrash.SavesKilledAtRandomMomentsLeaveAWholeProfileAndNoTemporaryFile
    ClothesCrash.APurchaseKilledAtAnySaveIsPaidOnceOrNotAtAll
    HostileContent.EachAssetCaseIsOneClearErrorWithinItsMemory
    HostileContent.EachTemplateChainLoadsWithinItsMemory
    LevelTrackBuild.ALevelPastTheObjectCapBuildsNothingWithOneErrorLine
    FrontEndDrawing.EachImageCaseIsDrawnOrOneClearErrorWithinItsMemory
    # locks held against another holder: emscripten's flock always succeeds
    SaveFolderLock.OneHolderAtATimeAcrossAndWithinProcesses
    UserManagerTest.ASecondGameOnTheSameFolderKeepsItsProfileInMemory
    UserManagerTest.TheGameHoldingTheFolderRemovesTemporaryFilesOfInterruptedSaves
    # named pipes: emscripten's mkfifo makes a plain file
    UserManagerTest.ANamedPipeInPlaceOfTheProfileIsLeftAlone
    UtilTest.FailedSavesAreLoggedAndLeaveNoTemporaryFile
    Files.OnlyARegularFileOpensAndNothingBlocks
    Files.ReplacingLeavesTheNewFileOrRefusesAndLeavesWhatIsThere
    SimulatedHostTest.AnAnalyticsFileThatCannotBeWrittenIsOneErrorLineAndTheEventsStayInMemory
    SimulatedHostTest.AnAnalyticsPipeWithAReaderGetsNothing
    # file size limits (setrlimit): none in emscripten
    Files.AWriteThatFailsLeavesTheOldFileAndNoPart)

# node itself, not emcmake's emulator line (its thread flag is gone from node 20); without its
# fetch, which emscripten 3.1.6's loader would take for a browser's and point at a file path.
find_program(ORVANE_NODE NAMES node nodejs REQUIRED NO_CMAKE_FIND_ROOT_PATH)

function(orvane_wasm_tests name)
  target_link_options(${name} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ORVANE_NODE};--no-experimental-fetch")
  list(JOIN orvane_wasm_needs_host ":" needs_host)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 TEST_FILTER "-${needs_host}" PROPERTIES LABELS wasm)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 TEST_FILTER "${needs_host}"
                       PROPERTIES LABELS needs-host DISABLED TRUE)
endfunction()
