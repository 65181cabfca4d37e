# cmake -DBINARY_DIR=<tree> [-DDEPFILES=<file>...|ALL] [-DSTAMP=<file>] -P double-dollars.cmake
#
# Doubles each '$' of the tree's folder where its build.ninja names a step's dependency file, and
# each '$' of the dependency files DEPFILES (ALL: every one of the tree's steps), then writes
# STAMP (cmake/VyxNinjaDollars.cmake says why). What it doubled it leaves as it is: beside each
# file it doubled, "<file>.doubled" holds the hash of what it wrote.

if(NOT DEFINED BINARY_DIR)
  message(FATAL_ERROR "BINARY_DIR is not given")
endif()
set(manifest "${BINARY_DIR}/build.ninja")

# A build's steps run side by side: one at a time reads and writes the manifest, so that none
# writes it after another did, which would make every step seem out of date.
file(LOCK "${manifest}.dollars-lock" GUARD PROCESS)
if(EXISTS "${manifest}")
  file(READ "${manifest}" text)
  string(REPLACE "$" "$$" doubled "${BINARY_DIR}")
  # As CMake writes it; once doubled, the folder as it is no longer follows "depfile = ".
  string(REPLACE "\n  depfile = ${BINARY_DIR}/" "\n  depfile = ${doubled}/" fixed "${text}")
  if(NOT fixed STREQUAL text)
    # Whole or not at all for a ninja that starts meanwhile.
    file(WRITE "${manifest}.dollars" "${fixed}")
    file(RENAME "${manifest}.dollars" "${manifest}")
  endif()
endif()
file(LOCK "${manifest}.dollars-lock" RELEASE)

if(DEPFILES STREQUAL "ALL")
  # The folder's brackets, stars and question marks match themselves.
  string(REGEX REPLACE "([][*?])" "[\\1]" folder "${BINARY_DIR}/CMakeFiles/d")
  file(GLOB DEPFILES "${folder}/*.d")
endif()
foreach(depfile IN LISTS DEPFILES)
  if(NOT EXISTS "${depfile}")
    continue()
  endif()
  file(SHA256 "${depfile}" now)
  set(left "")
  if(EXISTS "${depfile}.doubled")
    file(READ "${depfile}.doubled" left)
  endif()
  # Time stamps would not tell: CMake writes the file again within the clock tick of this script.
  if(NOT now STREQUAL left)
    file(READ "${depfile}" text)
    string(REPLACE "$" "$$" text "${text}")
    file(WRITE "${depfile}.dollars" "${text}")
    file(RENAME "${depfile}.dollars" "${depfile}")
    file(SHA256 "${depfile}" now)
    file(WRITE "${depfile}.doubled" "${now}")
  endif()
endforeach()

if(DEFINED STAMP)
  file(WRITE "${STAMP}" "")
endif()
