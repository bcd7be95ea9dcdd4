# The facility tests start the program itself as the display window.
if(TARGET core_display_tst_processwindowfacility AND TARGET brimtel-pos)
  add_dependencies(core_display_tst_processwindowfacility brimtel-pos)
endif()
