# The CLI tests run the built tool.
add_dependencies(tools_cli_tests brimtel-cli)
