# The tool under test must be built before its test runs.
add_dependencies(tools_boxtool_tests brimtel-boxtool)
