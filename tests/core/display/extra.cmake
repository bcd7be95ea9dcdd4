# The facility tests start the program itself as the display window.
if(TARGET core_display_tests AND TARGET brimtel-pos)
  add_dependencies(core_display_tests brimtel-pos)
endif()
