# Installs the build into a temporary prefix and checks the installed tree (see the script).
list(JOIN BRIMTEL_ICON_SIZES " " icon_sizes)
list(JOIN BRIMTEL_DEB_DEPENDS " " deb_depends)
add_test(NAME packaging/install
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install-check.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
                 ${PROJECT_VERSION} ${BRIMTEL_DESKTOP_ID} "${icon_sizes}" "${deb_depends}"
                 $<TARGET_FILE:Qt6::qmlimportscanner> ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML})
set_tests_properties(packaging/install PROPERTIES TIMEOUT 120)
