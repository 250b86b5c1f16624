# Read by cpack before it builds the Debian package. Without dpkg-shlibdeps (or the file tool it
# relies on) cpack would still write a package, silently without its Depends line; stop instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(tool IN ITEMS dpkg-shlibdeps file)
    find_program(KORVANE_TOOL_${tool} ${tool})
    if(NOT KORVANE_TOOL_${tool})
      message(FATAL_ERROR "The Debian package needs ${tool}: install dpkg-dev and file (scripts/install-deps does)")
    endif()
  endforeach()
endif()
