# A clone whose path holds '$' ("cost $5", "a$b"): CMake 3.25 writes the moc and form step's
# dependency file into build.ninja, and the source paths into that file, with the '$' as it is,
# where ninja reads "$name" as one of its variables. It then finds no such file, or names files
# that are not there, and runs every target's moc step, and what follows it, on every build.
#
# vyx_double_dollars_in_depfiles() follows each moc step of every target defined so far with a
# step that doubles the '$' in both (cmake/double-dollars.cmake), so that the next build reads
# them as they are; the target vyx_dollars, built with all, runs those steps. A build of some
# targets only (scripts/build-tree) runs the script itself afterwards, as it does before a build
# on a build.ninja that ninja could not read at all ("a$/build": "$/" is no name). It adds
# nothing to a tree whose folders hold no '$'.

function(vyx_double_dollars_in_depfiles)
  if(NOT CMAKE_GENERATOR MATCHES "Ninja" OR NOT "${CMAKE_SOURCE_DIR}${CMAKE_BINARY_DIR}" MATCHES "[$]")
    return()
  endif()
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/double-dollars.cmake")
  set(manifest "${CMAKE_BINARY_DIR}/build.ninja")
  vyx_moc_collect_targets("${CMAKE_SOURCE_DIR}" targets)
  set(stamps "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(autouic ${target} AUTOUIC)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR NOT (automoc OR autouic))
      continue()
    endif()
    # Where CMake keeps the step's files: its time stamp, and the dependency file ninja reads,
    # named by a hash of the step's own list of dependencies.
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(autogen "${binary_dir}/${target}_autogen")
    string(SHA256 hash "${autogen}/deps")
    set(depfile "${CMAKE_BINARY_DIR}/CMakeFiles/d/${hash}.d")
    set(stamp "${CMAKE_BINARY_DIR}/CMakeFiles/dollars/${target}.stamp")
    add_custom_command(OUTPUT "${stamp}"
      COMMAND "${CMAKE_COMMAND}" "-DBINARY_DIR=${CMAKE_BINARY_DIR}" "-DDEPFILES=${depfile}"
              "-DSTAMP=${stamp}" -P "${script}"
      DEPENDS "${autogen}/timestamp" "${manifest}" "${script}"
      COMMENT "Doubling the '$' in the paths of ${target}'s moc step"
      VERBATIM)
    list(APPEND stamps "${stamp}")
  endforeach()
  # Not a dependency of the targets themselves: their moc steps are ordered after whatever they
  # depend on, and this follows those steps.
  add_custom_target(vyx_dollars ALL DEPENDS ${stamps})
endfunction()
