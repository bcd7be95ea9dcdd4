# Start-up tests run the built terminal, and the operator tool on its profile.
add_dependencies(app_tests brimtel-pos brimtel-cli)
