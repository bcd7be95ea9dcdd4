# The headless tour: the built terminal in Xvfb against the simulator, driven through its
# accessibility tree (AT-SPI) through login, first sync, dashboard, inventory, settings, a
# cashier's day and the handover of the till with the back office stopped;
# screenshots in build/tour.
add_test(NAME demo/tour
         COMMAND bash ${CMAKE_SOURCE_DIR}/tools/tour/tour.sh --bin ${CMAKE_BINARY_DIR}/bin
                 --out ${CMAKE_BINARY_DIR}/tour/screenshots --work ${CMAKE_BINARY_DIR}/tour/work)
# Every wait in the tour is bounded; this is the outer limit.
set_tests_properties(demo/tour PROPERTIES TIMEOUT 360)
