# cmake -DTEST=BINARY -DOUTPUT=DIR -P expect_mismatch.cmake: runs the demo's
# test binary built on the altered demo and passes only when its main-menu
# case fails on that screen's picture (not by crashing or timing out at
# start), with the actual and diff pictures written into DIR.
file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
set(ENV{UISVR_TEST_OUTPUT} "${OUTPUT}")
execute_process(COMMAND "${TEST}" --gtest_filter=DemoTest.MenuMovesAndOpens
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
  message(FATAL_ERROR "the demo's test passed on the altered demo:\n${out}")
endif()
if(NOT out MATCHES "pixels differ from [^\n]*main_menu\\.png")
  message(FATAL_ERROR "the demo's test failed, but not on the main menu's picture:\n${out}")
endif()
foreach(picture main_menu.actual.png main_menu.diff.png)
  if(NOT EXISTS "${OUTPUT}/${picture}")
    message(FATAL_ERROR "no ${OUTPUT}/${picture} after the failed comparison:\n${out}")
  endif()
endforeach()
message(STATUS "the altered main menu was caught: ${OUTPUT}/main_menu.diff.png")
