# zorvi_skin_table(<target> <symbol> <prefix> <file>...)
# Renders every .svg among the files to a PNG of the size its width and height give (rsvg-convert),
# takes other files (texts) as they are, and compiles the results into <target> as the embedded
# table <symbol> (an LxEmbeddedTable), each entry named <prefix> + file name with .svg -> .png.
# Each SVG is also rendered at 1.25, 1.5 and 2 times that size for screens of 120, 144 and 192 DPI,
# as <name>@1.25x.png, <name>@1.5x.png and <name>@2x.png after all the others (the toolkit picks
# them by these suffixes, see LxImage::renderingFor).
# The PNGs and the generated source live under build/<arch>/skin/<symbol>/ and are never committed.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

function(zorvi_skin_table target symbol prefix)
  set(out ${CMAKE_BINARY_DIR}/skin/${symbol})
  set(files "")
  set(scaled "")
  foreach(src ${ARGN})
    get_filename_component(ext ${src} LAST_EXT)
    if(ext STREQUAL ".svg")
      get_filename_component(stem ${src} NAME_WLE)
      set(png ${out}/${stem}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
        COMMAND ${RSVG_CONVERT} --format=png -o ${png} ${src}
        DEPENDS ${src}
        COMMENT "Rendering ${stem}.png" VERBATIM)
      list(APPEND files ${png})
      # The scaled sizes are the 1x size times the zoom, rounded to the nearest pixel (rsvg-convert's
      # own zoom rounds up), read from the SVG's width and height in whole pixels.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
      file(READ ${src} svg LIMIT 4096)
      if(NOT svg MATCHES "<svg[^>]* width=\"([0-9]+)\"")
        message(FATAL_ERROR "${src}: no width in whole pixels")
      endif()
      set(w ${CMAKE_MATCH_1})
      if(NOT svg MATCHES "<svg[^>]* height=\"([0-9]+)\"")
        message(FATAL_ERROR "${src}: no height in whole pixels")
      endif()
      set(h ${CMAKE_MATCH_1})
      foreach(zoom 1.25 1.5 2)
        if(zoom STREQUAL "1.25")
          math(EXPR zw "(${w} * 5 + 2) / 4")
          math(EXPR zh "(${h} * 5 + 2) / 4")
        elseif(zoom STREQUAL "1.5")
          math(EXPR zw "(${w} * 3 + 1) / 2")
          math(EXPR zh "(${h} * 3 + 1) / 2")
        else()
          math(EXPR zw "${w} * 2")
          math(EXPR zh "${h} * 2")
        endif()
        set(zoomed ${out}/${stem}@${zoom}x.png)
        add_custom_command(OUTPUT ${zoomed}
          COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
          COMMAND ${RSVG_CONVERT} --format=png --width=${zw} --height=${zh} -o ${zoomed} ${src}
          DEPENDS ${src}
          COMMENT "Rendering ${stem}@${zoom}x.png" VERBATIM)
        list(APPEND scaled ${zoomed})
      endforeach()
    else()
      list(APPEND files ${src})
    endif()
  endforeach()
  list(APPEND files ${scaled})
  set(table ${out}/${symbol}.cpp)
  add_custom_command(OUTPUT ${table}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/make-resource-table.py ${table} ${symbol} ${prefix} ${files}
    DEPENDS ${files} ${CMAKE_SOURCE_DIR}/scripts/make-resource-table.py
    COMMENT "Embedded table ${symbol}" VERBATIM)
  target_sources(${target} PRIVATE ${table})
endfunction()

# zorvi_sample_images(<target>)
# Generates TestImages.h (a small nine-patch PNG and a three-frame animated GIF as byte arrays,
# scripts/make-test-images.py) for <target> and puts it on the target's include path.
function(zorvi_sample_images target)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(header ${dir}/TestImages.h)
  add_custom_command(OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/make-test-images.py ${header}
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/make-test-images.py
    COMMENT "Sample images" VERBATIM)
  target_sources(${target} PRIVATE ${header})
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
