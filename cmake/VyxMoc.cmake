# moc reads, to the last nested file, every header a header includes, and CMake gives it the
# compiler's own include folders too: the standard library's some 250 headers, read again for each
# of a tree's 125 moc'd headers. They hold nothing moc acts on (its output is the same, byte for
# byte, without them), and reading them is two thirds of moc's time. So moc runs through a script
# that leaves those folders out; every other folder it still reads.
#
# vyx_moc_without_compiler_includes() gives the script to every target defined so far that runs moc.

function(vyx_moc_collect_targets directory out)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    vyx_moc_collect_targets("${subdirectory}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# One word to sh, taken literally whatever it holds: blanks, quotes, glob characters, $, `, \.
function(vyx_moc_shell_word text out)
  string(REPLACE "'" "'\\''" text "${text}")
  set(${out} "'${text}'" PARENT_SCOPE)
endfunction()

function(vyx_moc_without_compiler_includes)
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  if(NOT CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES OR NOT moc)
    return()
  endif()
  # Patterns of a shell's case, each the whole argument moc is given for a folder: "-I<folder>",
  # the folder as CMake hands it on, with forward slashes and collapsed.
  set(VYX_MOC_DROPPED "")
  set(separator "")
  foreach(folder IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    string(REPLACE "\\" "/" folder "${folder}")
    if(IS_ABSOLUTE "${folder}")
      get_filename_component(folder "${folder}" ABSOLUTE)
    endif()
    vyx_moc_shell_word("-I${folder}" pattern)
    string(APPEND VYX_MOC_DROPPED "${separator}${pattern}")
    set(separator "|")
  endforeach()
  vyx_moc_shell_word("${moc}" VYX_MOC)
  set(script "${CMAKE_BINARY_DIR}/moc-without-compiler-includes")
  # The template beside this file, so that a project of any layout may include it.
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/moc-without-compiler-includes.in" "${script}"
                 @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  vyx_moc_collect_targets("${CMAKE_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${script}")
    endif()
  endforeach()
endfunction()
