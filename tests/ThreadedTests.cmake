# The tests of the threaded code that needs neither the database client nor Qt: the logging
# facility and the worker base. The main tree builds them with the other tests; the
# thread-checked tree (ORVANTA_TSAN) builds them alone.
set(ORVANTA_THREADED_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(orvanta_threaded_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  list(TRANSFORM ARG_SOURCES PREPEND ${ORVANTA_THREADED_TESTS_DIR}/)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${ORVANTA_THREADED_TESTS_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} orvanta_test_support_core
                        GTest::gtest_main GTest::gmock)
  orvanta_sanitizer_defaults(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
                       ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1")
endfunction()

orvanta_threaded_test(logging_tests LIBRARIES orvanta_logging SOURCES
  logging/LogFilesTest.cpp
  logging/LogItemTextTest.cpp
  logging/LogLevelsTest.cpp
  logging/LogLineTest.cpp
  logging/LogRecordTest.cpp
  logging/LogSettingsTest.cpp
  logging/LogTest.cpp
  logging/MonitorJsonTest.cpp
  logging/MonitorSenderTest.cpp
  logging/NewItemsQueueTest.cpp
  logging/StorageFileTest.cpp
)

orvanta_threaded_test(worker_base_tests LIBRARIES orvanta_platform_core SOURCES
  platform/ClockTest.cpp
  platform/WorkerBaseTest.cpp
)
