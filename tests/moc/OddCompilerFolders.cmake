# cmake -DMODULES=<the project's cmake/> -DSCRIPTS=<the project's scripts/>
#       -DPROJECT=<project folder> -DWORK=<scratch folder> -DGENERATOR=<generator>
#       -DCXX_COMPILER=<compiler> [-DMAKE_PROGRAM=...] [-DQT6_DIR=...] -P OddCompilerFolders.cmake
#
# Configures the small project in project/ while the compiler searches folders whose names hold a
# blank, a quote, glob characters, a backslash, $ and ` and letters beyond ASCII, builds it with
# the project's precompiled headers, and checks from the dependencies moc wrote that it read none
# of them but every folder of the target's. A folder whose name holds a double quote CMake cannot
# take among the compiler's (its list of them then ends in '/usr/include"', and the standard
# headers are not found): the scripts must stop there, naming it.

foreach(variable IN ITEMS MODULES SCRIPTS PROJECT WORK GENERATOR CXX_COMPILER)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not given")
  endif()
endforeach()

# A second run starts afresh.
file(REMOVE_RECURSE "${WORK}")
set(odd "${WORK}/odd")
set(tree "${WORK}/tree")

# Each folder with a header found in it alone.
set(compiler_folders
    "a b"
    "it's"
    "say \"hi\""
    "[gq]lob?*"
    "back\\slash"
    "cost $HOME `id` $(id)"
    "Ünïcødé")
set(compiler_headers
    only_blank.h
    only_single_quote.h
    only_double_quote.h
    only_glob.h
    only_backslash.h
    only_dollar.h
    only_unicode.h)
set(search_path "")
set(separator "")
set(refused_folders "")
foreach(folder header IN ZIP_LISTS compiler_folders compiler_headers)
  # CMake's own commands would make "back/slash" of "back\slash".
  execute_process(COMMAND mkdir -p -- "${odd}/${folder}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Cannot make the folder ${odd}/${folder}")
  endif()
  file(WRITE "${odd}/${folder}/${header}" "#pragma once\n")
  if(folder MATCHES "\"")
    list(APPEND refused_folders "${odd}/${folder}")
  else()
    string(APPEND search_path "${separator}${odd}/${folder}")
    set(separator ":")
  endif()
endforeach()

set(problems "")
# The scripts stop before CMake is run where the compiler searches a folder CMake cannot take.
foreach(folder IN LISTS refused_folders)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "CPLUS_INCLUDE_PATH=/usr/local/include:${folder}"
                          "${SCRIPTS}/folder-check"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(FIND "${output}" "\"${folder}\"" named)
  if(result EQUAL 0 OR named EQUAL -1)
    string(APPEND problems
           "scripts/folder-check did not stop naming ${folder} (${result}): ${output}\n")
  endif()
endforeach()
# CMake reads the compiler's folders with backslashes turned to slashes and gives moc that
# spelling: the header is there too, so that moc would find it were the folder not dropped.
file(WRITE "${odd}/back/slash/only_backslash.h" "#pragma once\n")

# One folder more of the compiler's, as the project lists it (project/CMakeLists.txt).
file(WRITE "${odd}/listed/dir/only_listed.h" "#pragma once\n")
set(listed_folder "${odd}/listed\\dir/")

# The target's own folders: one matched as a glob by "[gq]lob?*", one whose name begins with "a b".
file(WRITE "${odd}/glob-kept/kept_glob.h" "#pragma once\n")
file(WRITE "${odd}/a b-kept/kept_prefix.h" "#pragma once\n")
set(kept_folders "${odd}/glob-kept" "${odd}/a b-kept")

set(configure_options)
if(MAKE_PROGRAM)
  list(APPEND configure_options "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
if(QT6_DIR)
  list(APPEND configure_options "-DQt6_DIR=${QT6_DIR}")
endif()

# The compiler searches the folders while CMake asks it for its own. The build runs without them
# searched: moc itself reads CPLUS_INCLUDE_PATH, and then would read the folders whatever it is given.
set(ENV{CPLUS_INCLUDE_PATH} "${search_path}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${PROJECT}" -B "${tree}" -G "${GENERATOR}"
          "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" ${configure_options}
          "-DVYX_MODULES=${MODULES}" "-DLISTED_FOLDERS=${listed_folder}"
          "-DKEPT_FOLDERS=${kept_folders}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Configuring the project failed (${result}):\n${output}")
endif()
unset(ENV{CPLUS_INCLUDE_PATH})
# Every precompiled header of the project's, and the Qt class that takes one.
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${tree}" --target vyx_pch_engine
                        vyx_pch_engine_test vyx_pch_widgets vyx_pch_widgets_test probe
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Building the project failed (${result}):\n${output}")
endif()

set(info_file "${tree}/CMakeFiles/probe_autogen.dir/AutogenInfo.json")
file(READ "${info_file}" info)
string(JSON moc_executable GET "${info}" QT_MOC_EXECUTABLE)
if(NOT moc_executable STREQUAL "${tree}/moc-without-compiler-includes")
  message(FATAL_ERROR "moc ran as ${moc_executable}, not through the script")
endif()

# Were the folders never given to moc, its not reading them would prove nothing.
string(JSON include_count LENGTH "${info}" MOC_INCLUDES)
math(EXPR last "${include_count} - 1")
# As CMake gives them: with a slash for a backslash.
set(given_folders "${odd}/back/slash" "${odd}/listed/dir")
foreach(folder IN LISTS compiler_folders)
  if(NOT folder MATCHES "[\\\"]")
    list(APPEND given_folders "${odd}/${folder}")
  endif()
endforeach()
foreach(folder IN LISTS given_folders)
  set(given FALSE)
  foreach(index RANGE ${last})
    string(JSON include GET "${info}" MOC_INCLUDES ${index})
    if(include STREQUAL folder)
      set(given TRUE)
    endif()
  endforeach()
  if(NOT given)
    string(APPEND problems "CMake did not give moc the compiler's folder ${folder}\n")
  endif()
endforeach()

string(JSON build_dir GET "${info}" BUILD_DIR)
# Probe.h's entry: the precompiled header is among the target's headers too.
string(JSON header_count LENGTH "${info}" HEADERS)
math(EXPR last "${header_count} - 1")
set(moc_output "")
foreach(index RANGE ${last})
  string(JSON header GET "${info}" HEADERS ${index} 0)
  if(header MATCHES "/Probe\\.h$")
    string(JSON moc_output GET "${info}" HEADERS ${index} 2)
  endif()
endforeach()
set(dependency_file "${build_dir}/${moc_output}.d")
if(NOT EXISTS "${dependency_file}")
  message(FATAL_ERROR "moc wrote no dependency file ${dependency_file}")
endif()
file(READ "${dependency_file}" dependencies)
foreach(header IN LISTS compiler_headers ITEMS only_listed.h)
  string(FIND "${dependencies}" "/${header}" found)
  if(NOT found EQUAL -1)
    string(APPEND problems "moc read ${header} from a folder of the compiler's\n")
  endif()
endforeach()
foreach(header IN ITEMS Probe.h qobject.h kept_glob.h kept_prefix.h)
  string(FIND "${dependencies}" "/${header}" found)
  if(found EQUAL -1)
    string(APPEND problems "moc did not read ${header}\n")
  endif()
endforeach()
if(problems)
  file(READ "${tree}/moc-without-compiler-includes" script)
  message(FATAL_ERROR "${problems}\nThe script:\n${script}\nmoc's dependencies:\n${dependencies}")
endif()
