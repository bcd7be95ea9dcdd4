# Tests that start the back-office simulator need the program built first.
if(TARGET brimtel-backoffice-sim)
  add_dependencies(brimtel_testsupport brimtel-backoffice-sim)
endif()
