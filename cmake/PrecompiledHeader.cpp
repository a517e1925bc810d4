// The file that zorvi_pch's precompiled header is made for (cmake/PrecompiledHeader.cmake).
