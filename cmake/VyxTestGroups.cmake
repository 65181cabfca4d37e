# Test groups of a tree: one CTest test per run of at most VYX_TEST_GROUP_SIZE tests, in one
# process, in place of a process per test. A sanitized window test's process spends a second or
# two on starting and ending (the loader's relocations, the sanitizer's allocator, the application
# object) and its first window a few more, beside the few hundred milliseconds of a test; the
# fixtures set up and tear down each test as they do in a process of its own. A suite that took
# long runs in groups of its own, so that CTest starts it first and its failures are named by it;
# the short suites of an executable are packed together, `target`.FirstSuite+N naming the first of
# its suites and how many follow.
#
# Read by CTest (the tests' include file), so that the list is the executable's own at the time
# the tests run, as gtest_discover_tests(... PRE_TEST) does.

set(VYX_TEST_GROUP_SIZE 32)
# Seconds (of the costs file) from which a suite is not packed with others.
set(VYX_TEST_GROUP_LONG 20)

# What each group cost before (tests/test-costs.txt), so that a fresh tree starts the long ones
# first; CTest's own figures take over once the tree has run its tests.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../tests/test-costs.txt" _vyx_cost_lines REGEX "^[^#]")

# Adds `target`'s groups, labelled `target`, run in `workdir`; their costs are in column
# `cost_column` (2 plain, 3 sanitized) of the costs file.
function(vyx_add_test_groups executable target workdir cost_column)
  # Names may hold '#', which no variable reference may: two lists, looked up by index.
  set(_cost_names "")
  set(_cost_values "")
  math(EXPR _column "${cost_column} - 1")
  foreach(_line IN LISTS _vyx_cost_lines)
    string(REPLACE " " ";" _fields "${_line}")
    list(GET _fields 0 _test)
    list(GET _fields ${_column} _cost)
    if(NOT _cost STREQUAL "-")
      list(APPEND _cost_names "${_test}")
      list(APPEND _cost_values "${_cost}")
    endif()
  endforeach()
  if(NOT EXISTS "${executable}")
    add_test("${target}_NOT_BUILT" "${executable}")
    return()
  endif()
  execute_process(COMMAND "${executable}" --gtest_list_tests
                  WORKING_DIRECTORY "${workdir}"
                  OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors
                  RESULT_VARIABLE _result TIMEOUT 120)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "${target} --gtest_list_tests failed (${_result}):\n${_listing}${_errors}")
  endif()

  string(REPLACE ";" "\\;" _listing "${_listing}")
  string(REPLACE "\n" ";" _lines "${_listing}")

  # Adds the group `name` running the tests `filter` (a gtest filter).
  macro(_vyx_group name filter)
    add_test("${name}" "${executable}" "--gtest_filter=${filter}")
    set_tests_properties("${name}" PROPERTIES LABELS "${target}" WORKING_DIRECTORY "${workdir}"
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    list(FIND _cost_names "${name}" _at)
    if(_at GREATER -1)
      list(GET _cost_values ${_at} _cost)
      set_tests_properties("${name}" PROPERTIES COST "${_cost}")
    endif()
  endmacro()

  # The short suites packed so far: the first's name, how many, their tests.
  set(_pack_first "")
  set(_pack_suites 0)
  set(_pack_count 0)
  set(_pack "")
  macro(_vyx_flush_pack)
    if(_pack_count GREATER 0)
      # Named by executable too: two executables may hold suites of one name.
      set(_name "${target}.${_pack_first}")
      if(_pack_suites GREATER 1)
        math(EXPR _more "${_pack_suites} - 1")
        string(APPEND _name "+${_more}")
      endif()
      _vyx_group("${_name}" "${_pack}")
      set(_pack_suites 0)
      set(_pack_count 0)
      set(_pack "")
    endif()
  endmacro()

  # A suite that took long before (its own group in the costs file, or it does not fit one group)
  # has groups of its own, `target`.Suite, `target`.Suite#2 ...; the others are packed in order.
  set(_suite "")
  set(_tests "")
  set(_count 0)
  macro(_vyx_suite_done)
    if(_count GREATER 0)
      string(REGEX REPLACE "\\.$" "" _bare "${_suite}")
      set(_long FALSE)
      list(FIND _cost_names "${target}.${_bare}" _at)
      if(_at GREATER -1)
        list(GET _cost_values ${_at} _cost)
        if(_cost GREATER_EQUAL VYX_TEST_GROUP_LONG)
          set(_long TRUE)
        endif()
      endif()
      if(_long OR _count GREATER VYX_TEST_GROUP_SIZE)
        _vyx_flush_pack()
        set(_index 0)
        set(_filter "")
        set(_in 0)
        foreach(_test IN LISTS _tests)
          if(_in GREATER 0)
            string(APPEND _filter ":")
          endif()
          string(APPEND _filter "${_suite}${_test}")
          math(EXPR _in "${_in} + 1")
          if(_in EQUAL VYX_TEST_GROUP_SIZE)
            math(EXPR _index "${_index} + 1")
            set(_name "${target}.${_bare}")
            if(_index GREATER 1)
              string(APPEND _name "#${_index}")
            endif()
            _vyx_group("${_name}" "${_filter}")
            set(_filter "")
            set(_in 0)
          endif()
        endforeach()
        if(_in GREATER 0)
          math(EXPR _index "${_index} + 1")
          set(_name "${target}.${_bare}")
          if(_index GREATER 1)
            string(APPEND _name "#${_index}")
          endif()
          _vyx_group("${_name}" "${_filter}")
        endif()
      else()
        math(EXPR _total "${_pack_count} + ${_count}")
        if(_total GREATER VYX_TEST_GROUP_SIZE)
          _vyx_flush_pack()
        endif()
        if(_pack_count EQUAL 0)
          set(_pack_first "${_bare}")
        endif()
        foreach(_test IN LISTS _tests)
          if(_pack_count GREATER 0)
            string(APPEND _pack ":")
          endif()
          string(APPEND _pack "${_suite}${_test}")
          math(EXPR _pack_count "${_pack_count} + 1")
        endforeach()
        math(EXPR _pack_suites "${_pack_suites} + 1")
      endif()
    endif()
    set(_tests "")
    set(_count 0)
  endmacro()

  foreach(_line IN LISTS _lines)
    # Value-parameterised and typed tests carry a comment after their name.
    string(REGEX REPLACE " +#.*$" "" _line "${_line}")
    if(_line STREQUAL "")
      continue()
    endif()
    if(_line MATCHES "^  +(.+)$")
      list(APPEND _tests "${CMAKE_MATCH_1}")
      math(EXPR _count "${_count} + 1")
    elseif(_line MATCHES "^[^ ].*\\.$")
      _vyx_suite_done()
      set(_suite "${_line}")
    endif()
  endforeach()
  _vyx_suite_done()
  _vyx_flush_pack()
endfunction()
