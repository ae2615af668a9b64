# The layers of the build, checked when the project is configured.
#
# Some targets must build without Qt: the number text module, the diagnostics
# and the command-line programs.  convtaux_check_qt_free(target...) walks the
# whole link graph of each target (the link libraries of the project's
# targets it reaches, the interface link libraries of every target) and fails
# the configure step when it meets a Qt target or a Qt library, or a Qt
# include folder among the target's own include folders or those that the
# targets on the way hand on:
#
#   CMake Error: convtaux_numbers must build without Qt, but it reaches
#   Qt6::Core through convtaux_numbers -> convtaux_platform -> Qt6::Core
#
# Call it once every target exists (at the end of the top-level CMakeLists).

# Whether a link item or an include folder names Qt: a Qt target (Qt6::Core),
# a Qt library file (libQt6Core.so) or a Qt include folder (.../qt6/...).
function(convtaux_is_qt item result)
  if(item MATCHES "(^|[^A-Za-z0-9_])Qt[0-9]*::" OR item MATCHES "(^|[/\\])libQt[0-9]"
     OR item MATCHES "(^|[/\\])[Qq][Tt][0-9]*([/\\]|$)")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The items of a link list, with $<LINK_ONLY:...> unwrapped.  Other generator
# expressions stay as they are: a Qt name inside one is still found.
function(convtaux_link_items list result)
  set(items "")
  foreach(item IN LISTS list)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" item "${item}")
    list(APPEND items "${item}")
  endforeach()
  set(${result} "${items}" PARENT_SCOPE)
endfunction()

function(convtaux_check_qt_free)
  foreach(root IN LISTS ARGN)
    if(NOT TARGET ${root})
      message(FATAL_ERROR "convtaux_check_qt_free: no target named ${root}")
    endif()

    get_target_property(includes ${root} INCLUDE_DIRECTORIES)
    foreach(folder IN LISTS includes)
      convtaux_is_qt("${folder}" found)
      if(found)
        message(FATAL_ERROR "${root} must build without Qt, but its include folders hold ${folder}")
      endif()
    endforeach()

    # Breadth-first over the link graph; `path_<name>` keeps how a node was
    # reached, for the message.
    set(queue ${root})
    set(seen ${root})
    set(path_${root} ${root})
    while(queue)
      list(POP_FRONT queue node)
      get_target_property(aliased ${node} ALIASED_TARGET)
      if(aliased)
        set(node ${aliased})
      endif()
      # A target of the project also brings what it links privately (a
      # shared library loads it); an imported one only its interface.
      set(links "")
      get_target_property(imported ${node} IMPORTED)
      if(NOT imported)
        get_target_property(own ${node} LINK_LIBRARIES)
        if(own)
          list(APPEND links ${own})
        endif()
      endif()
      get_target_property(folders ${node} INTERFACE_INCLUDE_DIRECTORIES)
      foreach(folder IN LISTS folders)
        convtaux_is_qt("${folder}" found)
        if(found)
          string(REPLACE ";" " -> " chain "${path_${node}}")
          message(FATAL_ERROR
                  "${root} must build without Qt, but ${chain} brings the include folder ${folder}")
        endif()
      endforeach()
      get_target_property(interface ${node} INTERFACE_LINK_LIBRARIES)
      if(interface)
        list(APPEND links ${interface})
      endif()
      convtaux_link_items("${links}" links)
      foreach(item IN LISTS links)
        convtaux_is_qt("${item}" found)
        if(found)
          string(REPLACE ";" " -> " chain "${path_${node}};${item}")
          message(FATAL_ERROR
                  "${root} must build without Qt, but it reaches ${item} through ${chain}")
        endif()
        if(TARGET ${item} AND NOT item IN_LIST seen)
          list(APPEND seen ${item})
          list(APPEND queue ${item})
          set(path_${item} ${path_${node}} ${item})
        endif()
      endforeach()
    endwhile()
  endforeach()
endfunction()
