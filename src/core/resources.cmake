# Resources of brimtel_core. The receipt fonts are copied from the system's font package at
# build time and compiled into the program, so a terminal prints the same faces everywhere.
set(BRIMTEL_NOTO_DIR /usr/share/fonts/truetype/noto)
set(BRIMTEL_FONT_OUT ${CMAKE_CURRENT_BINARY_DIR}/receipt_fonts)
set(BRIMTEL_RECEIPT_FONTS)
foreach(face Regular Bold Italic)
  set(src ${BRIMTEL_NOTO_DIR}/NotoSans-${face}.ttf)
  if(NOT EXISTS ${src})
    message(FATAL_ERROR "${src} is missing: install fonts-noto-core (scripts/install-deps.sh)")
  endif()
  set(dst ${BRIMTEL_FONT_OUT}/NotoSans-${face}.ttf)
  add_custom_command(OUTPUT ${dst}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BRIMTEL_FONT_OUT}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${dst}
    DEPENDS ${src}
    COMMENT "Copying NotoSans-${face}.ttf into the receipt fonts")
  list(APPEND BRIMTEL_RECEIPT_FONTS ${dst})
endforeach()

qt_add_resources(brimtel_core receipt_fonts
  PREFIX /brimtel/fonts
  BASE ${BRIMTEL_FONT_OUT}
  FILES ${BRIMTEL_RECEIPT_FONTS})
