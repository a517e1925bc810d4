# Nearly every file of the programs includes <windows.h>, and parsing it is much of what compiling
# a file costs (about 1.1 s of CPU of a typical file's 2.5 to 4 s): it is parsed once per build
# folder, into the precompiled header of zorvi_pch, which every C++ target of the programs takes
# (zorvi_precompile_targets). The standard library's headers stay out of it: precompiled, they
# make GCC 12 report its false -Warray-bounds finds in std::wstring as ours. The tests make their
# own (tests/), since they are built without optimisation and include GoogleTest.
add_library(zorvi_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeader.cpp)
target_precompile_headers(zorvi_pch PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<windows.h>>")

# zorvi_precompile_targets(<dir>...): every library and program with C++ sources defined in the
# folders (and below them) compiles with zorvi_pch's precompiled header.
function(zorvi_precompile_targets)
  foreach(dir IN LISTS ARGN)
    zorvi_targets_below(${dir} targets)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(sources ${target} SOURCES)
      if(type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$" AND sources MATCHES "\\.cpp")
        target_precompile_headers(${target} REUSE_FROM zorvi_pch)
      endif()
    endforeach()
  endforeach()
endfunction()
