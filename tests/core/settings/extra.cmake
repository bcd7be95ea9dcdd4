# The secret-store test needs a private D-Bus session and keyring: run it through the wrapper.
add_test(NAME core/settings/keychain
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/with-private-keyring.sh $<TARGET_FILE:core_settings_wtst_keychain>)
set_tests_properties(core/settings/keychain PROPERTIES ENVIRONMENT "${BRIMTEL_TEST_ENV}" TIMEOUT 120)
