# The CLI tests run the built tool.
add_dependencies(tools_cli_tst_cli brimtel-cli)
add_dependencies(tools_cli_tst_clisync brimtel-cli)
add_dependencies(tools_cli_tst_clireceipt brimtel-cli)
