# The CLI test runs the built tool.
add_dependencies(tools_cli_tst_cli brimtel-cli)
