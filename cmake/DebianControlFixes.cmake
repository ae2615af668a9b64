# Run by CPack after it made the Debian packages (CPACK_POST_BUILD_SCRIPTS),
# with CPACK_PACKAGE_FILES naming them.  Sets in each package's control
# file what CPack cannot write itself:
#   Installed-Size  counted as dpkg-gencontrol counts it: each regular file
#                   and symbolic link by its own size in KiB, rounded up,
#                   and 1 KiB for each other object (CPack counts a link
#                   as the whole file it points to);
#   Multi-Arch      "same" for the packages in
#                   CPACK_CONVTAUX_MULTIARCH_SAME_PACKAGES.
# The package is unpacked and built again with dpkg-deb.

find_program(DPKG_DEB dpkg-deb REQUIRED)

# installed_size(ROOT OUT): the Installed-Size of the tree ROOT (without
# its DEBIAN folder), in KiB.
function(installed_size root out)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
  set(kib 0)
  foreach(entry IN LISTS entries)
    if(entry STREQUAL "DEBIAN" OR entry MATCHES "^DEBIAN/")
      continue()
    endif()
    if(IS_SYMLINK ${root}/${entry})
      file(READ_SYMLINK ${root}/${entry} target)
      string(LENGTH "${target}" bytes)
    elseif(IS_DIRECTORY ${root}/${entry})
      math(EXPR kib "${kib} + 1")
      continue()
    else()
      file(SIZE ${root}/${entry} bytes)
    endif()
    math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
  endforeach()
  set(${out} ${kib} PARENT_SCOPE)
endfunction()

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(root ${deb}.tree)
  file(REMOVE_RECURSE ${root})
  execute_process(COMMAND ${DPKG_DEB} --raw-extract ${deb} ${root} COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${root}/DEBIAN/control control)

  installed_size(${root} kib)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control "${control}")
  string(REGEX MATCH "(^|\n)Package: ([^\n]+)" package_line "${control}")
  if(CMAKE_MATCH_2 IN_LIST CPACK_CONVTAUX_MULTIARCH_SAME_PACKAGES AND NOT control MATCHES "\nMulti-Arch:")
    string(REGEX REPLACE "\nPriority: ([^\n]+)\n" "\nPriority: \\1\nMulti-Arch: same\n" control "${control}")
  endif()

  file(WRITE ${root}/DEBIAN/control "${control}")
  execute_process(COMMAND ${DPKG_DEB} --root-owner-group --build ${root} ${deb}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${root})
endforeach()
