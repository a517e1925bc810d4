# zorvi_payload(<archive variable> <digest variable>): the archive that ZorviSetup embeds and the file
# of its SHA-256 (32 raw bytes), with the custom target zorvi_payload that makes both. By default the sample client (sample/payload plus the programs
# listed in ZORVI_SAMPLE_PROGRAMS as "target:relative/path.exe" pairs, plus icons) is staged and
# packed; ZORVI_PAYLOAD_DIR packs a given tree instead and ZORVI_PAYLOAD_ARCHIVE embeds a ready .7z.
set(ZORVI_PAYLOAD_DIR "" CACHE PATH "Folder with InstallDir and AppData to pack instead of the sample client")
set(ZORVI_PAYLOAD_ARCHIVE "" CACHE FILEPATH "Ready 7z archive to embed instead of packing one")
set(ZORVI_CLIENT_VERSION "" CACHE STRING
  "Version of the packed client, the name of its version folder below InstallDir (derived from the payload when empty)")
find_program(ZORVI_7ZZ 7zz REQUIRED)

# ZORVI_PACKED_VERSION: the version of the client that this build packs, which is the name of the
# client's version folder directly below InstallDir (a dotted number such as 8.7.0.1). Both
# programs take it from the generated header of common/. It is the one folder of that form in the
# payload; ZORVI_CLIENT_VERSION chooses among several and must name one that the payload holds.
set(_zorvi_version_form "^[0-9]+(\\.[0-9]+)+$")
set(_zorvi_found_versions)
if(ZORVI_PAYLOAD_ARCHIVE)
  set(_zorvi_payload_name ${ZORVI_PAYLOAD_ARCHIVE})
  execute_process(COMMAND ${ZORVI_7ZZ} l -ba -slt ${ZORVI_PAYLOAD_ARCHIVE}
    OUTPUT_VARIABLE _zorvi_listing RESULT_VARIABLE _zorvi_listed ERROR_QUIET)
  if(NOT _zorvi_listed EQUAL 0)
    message(FATAL_ERROR "ZORVI_PAYLOAD_ARCHIVE: ${ZORVI_PAYLOAD_ARCHIVE} cannot be listed as a 7z archive")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZORVI_PAYLOAD_ARCHIVE})
  # Items of the version folder are listed as "Path = InstallDir/<version>/...".
  string(REPLACE "\\" "/" _zorvi_listing "\n${_zorvi_listing}")
  string(REGEX MATCHALL "\nPath = InstallDir/[0-9.]+[/\r\n]" _zorvi_paths "${_zorvi_listing}")
  foreach(_zorvi_path IN LISTS _zorvi_paths)
    string(REGEX REPLACE "^\nPath = InstallDir/([0-9.]+).$" "\\1" _zorvi_path "${_zorvi_path}")
    list(APPEND _zorvi_found_versions ${_zorvi_path})
  endforeach()
else()
  if(ZORVI_PAYLOAD_DIR)
    set(_zorvi_payload_name ${ZORVI_PAYLOAD_DIR})
  else()
    set(_zorvi_payload_name ${CMAKE_SOURCE_DIR}/sample/payload)
  endif()
  # A version folder renamed or added later makes the build configure again.
  file(GLOB _zorvi_children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${_zorvi_payload_name}/InstallDir/*)
  foreach(_zorvi_child IN LISTS _zorvi_children)
    if(IS_DIRECTORY ${_zorvi_child})
      get_filename_component(_zorvi_child ${_zorvi_child} NAME)
      list(APPEND _zorvi_found_versions ${_zorvi_child})
    endif()
  endforeach()
endif()
list(FILTER _zorvi_found_versions INCLUDE REGEX "${_zorvi_version_form}")
list(REMOVE_DUPLICATES _zorvi_found_versions)
if(ZORVI_CLIENT_VERSION)
  if(NOT ZORVI_CLIENT_VERSION MATCHES "${_zorvi_version_form}")
    message(FATAL_ERROR "ZORVI_CLIENT_VERSION: \"${ZORVI_CLIENT_VERSION}\" is not a version such as 8.7.0.1")
  endif()
  if(NOT ZORVI_CLIENT_VERSION IN_LIST _zorvi_found_versions)
    message(FATAL_ERROR "ZORVI_CLIENT_VERSION: the payload ${_zorvi_payload_name} has no folder InstallDir/${ZORVI_CLIENT_VERSION}")
  endif()
  set(ZORVI_PACKED_VERSION ${ZORVI_CLIENT_VERSION})
else()
  list(LENGTH _zorvi_found_versions _zorvi_count)
  if(NOT _zorvi_count EQUAL 1)
    message(FATAL_ERROR "The payload ${_zorvi_payload_name} holds ${_zorvi_count} version folders below InstallDir "
      "(${_zorvi_found_versions}): name the client's one with -DZORVI_CLIENT_VERSION=<version>")
  endif()
  set(ZORVI_PACKED_VERSION ${_zorvi_found_versions})
endif()
message(STATUS "Packed client version: ${ZORVI_PACKED_VERSION}")

function(zorvi_payload out_var digest_var)
  set(archive ${CMAKE_BINARY_DIR}/payload/zorvi.7z)
  set(pack ${CMAKE_SOURCE_DIR}/scripts/pack-payload)
  if(ZORVI_PAYLOAD_ARCHIVE)
    set(archive ${ZORVI_PAYLOAD_ARCHIVE})
  elseif(ZORVI_PAYLOAD_DIR)
    file(GLOB_RECURSE tree_files CONFIGURE_DEPENDS ${ZORVI_PAYLOAD_DIR}/*)
    add_custom_command(OUTPUT ${archive}
      COMMAND ${pack} ${ZORVI_7ZZ} ${archive} ${ZORVI_PAYLOAD_DIR}
      DEPENDS ${tree_files} ${pack}
      COMMENT "Packing the client from ${ZORVI_PAYLOAD_DIR}")
  else()
    set(stage ${CMAKE_BINARY_DIR}/payload/tree)
    set(sample ${CMAKE_SOURCE_DIR}/sample/payload)
    file(GLOB_RECURSE sample_files CONFIGURE_DEPENDS ${sample}/*)
    set(copy_programs)
    set(program_deps)
    foreach(pair ${ZORVI_SAMPLE_PROGRAMS})
      string(REPLACE ":" ";" pair "${pair}")
      list(GET pair 0 target)
      list(GET pair 1 dest)
      list(APPEND copy_programs COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${stage}/${dest})
      list(APPEND program_deps ${target})
    endforeach()
    set(icon_script ${CMAKE_SOURCE_DIR}/scripts/make-placeholder-icon.py)
    set(images ${stage}/InstallDir/${ZORVI_PACKED_VERSION}/image)
    add_custom_command(OUTPUT ${archive}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${sample} ${stage}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${images}
      COMMAND ${Python3_EXECUTABLE} ${icon_script} ${images}/zorvi.ico 2F7CF6
      COMMAND ${Python3_EXECUTABLE} ${icon_script} ${images}/game.ico 32B36B
      COMMAND ${Python3_EXECUTABLE} ${icon_script} ${images}/sollaria.ico F5A623
      COMMAND ${Python3_EXECUTABLE} ${icon_script} ${images}/mirro.ico 9B51E0
      COMMAND ${Python3_EXECUTABLE} ${icon_script} ${images}/pelio.ico E0533D
      ${copy_programs}
      COMMAND ${pack} ${ZORVI_7ZZ} ${archive} ${stage}
      DEPENDS ${sample_files} ${program_deps} ${pack} ${icon_script}
      COMMENT "Packing the sample client")
  endif()
  set(digest ${CMAKE_BINARY_DIR}/payload/zorvi.7z.sha256)
  set(digest_script ${CMAKE_SOURCE_DIR}/scripts/payload-digest)
  add_custom_command(OUTPUT ${digest}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/payload
    COMMAND ${digest_script} ${archive} ${digest}
    DEPENDS ${archive} ${digest_script}
    COMMENT "SHA-256 of the payload")
  add_custom_target(zorvi_payload DEPENDS ${archive} ${digest})
  set(${out_var} ${archive} PARENT_SCOPE)
  set(${digest_var} ${digest} PARENT_SCOPE)
endfunction()
