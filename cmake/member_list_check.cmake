# Checks a control's member list (an X-macro header) against the interface in its IDL:
# the same members in the same order, each with the same DISPID and the same number of
# [in] parameters. Run as a script:
#
#   cmake -DCXX=<compiler> -DLIST=<header> -DMACRO=<X-macro> -DIDL=<idl> -DINTERFACE=<name>
#         [-DSTAMP=<file>] -P member_list_check.cmake
#
# The list is read through the compiler's preprocessor, so what is compared is what the
# sources expand. The macro takes two callbacks:
#   OWN(member, DISPID, "parameter types, comma-separated", "result type")
#   COMMAND(member, DISPID, parameter count, result type, ...)
# A mismatch stops with an error that names the member; STAMP is written on success.
# Included (not run), it defines add_member_list_check() for a target's build.
cmake_minimum_required(VERSION 3.25)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(_MEMBER_LIST_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
  # add_member_list_check(<target> LIST <header> MACRO <name> IDL <idl> INTERFACE <name>):
  # <target> builds only after its list matched its IDL.
  function(add_member_list_check target)
    cmake_parse_arguments(M "" "LIST;MACRO;IDL;INTERFACE" "" ${ARGN})
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_member_list.stamp)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DLIST=${M_LIST} -DMACRO=${M_MACRO}
              -DIDL=${M_IDL} -DINTERFACE=${M_INTERFACE} -DSTAMP=${stamp} -P ${_MEMBER_LIST_CHECK_SCRIPT}
      DEPENDS ${M_LIST} ${M_IDL} ${_MEMBER_LIST_CHECK_SCRIPT}
      COMMENT "member list of ${target} against ${M_INTERFACE} in its IDL")
    add_custom_target(${target}_member_list DEPENDS ${stamp})
    add_dependencies(${target} ${target}_member_list)
  endfunction()
  return()
endif()

foreach(variable CXX LIST MACRO IDL INTERFACE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "member_list_check: -D${variable}=... is missing")
  endif()
endforeach()

# --- The list, as the preprocessor expands it: one "@member|dispid|count|result" a member.
get_filename_component(list_dir ${LIST} DIRECTORY)
get_filename_component(list_name ${LIST} NAME)
string(RANDOM LENGTH 8 salt)
set(probe ${CMAKE_CURRENT_BINARY_DIR}/member_list_probe_${salt}.cpp)
if(DEFINED STAMP)
  get_filename_component(stamp_dir ${STAMP} DIRECTORY)
  set(probe ${stamp_dir}/member_list_probe_${salt}.cpp)
endif()
file(WRITE ${probe} "#include \"${list_name}\"
#define MEMBER_LIST_OWN(member, dispid, parameters, result) @member|dispid|own parameters|result
#define MEMBER_LIST_COMMAND(member, dispid, count, result, ...) @member|dispid|count|result
${MACRO}(MEMBER_LIST_OWN, MEMBER_LIST_COMMAND)
")
execute_process(COMMAND ${CXX} -E -P -x c++ -I${list_dir} ${probe}
                OUTPUT_VARIABLE expanded ERROR_VARIABLE cpp_errors RESULT_VARIABLE cpp_result)
file(REMOVE ${probe})
if(NOT cpp_result EQUAL 0)
  message(FATAL_ERROR "member_list_check: ${LIST} does not preprocess:\n${cpp_errors}")
endif()

# A DISPID in one notation (0x hex), whatever the source wrote.
function(_dispid_value text out)
  string(STRIP "${text}" text)
  math(EXPR value "${text}" OUTPUT_FORMAT HEXADECIMAL)
  set(${out} ${value} PARENT_SCOPE)
endfunction()

string(REGEX MATCHALL "@[^@]+" entries "${expanded}")
set(list_members "")
foreach(entry IN LISTS entries)
  string(SUBSTRING "${entry}" 1 -1 entry)
  string(STRIP "${entry}" entry)
  string(REPLACE "|" ";" fields "${entry}")
  list(LENGTH fields field_count)
  if(NOT field_count EQUAL 4)
    message(FATAL_ERROR "member_list_check: cannot read the list's entry '${entry}'")
  endif()
  list(GET fields 0 member)
  list(GET fields 1 dispid)
  list(GET fields 2 count)
  string(STRIP "${member}" member)
  _dispid_value("${dispid}" dispid)
  string(STRIP "${count}" count)
  if(count MATCHES "^own +\"(.*)\"$")
    # The parameter types as written, e.g. "BSTR,BSTR"; none is "".
    string(STRIP "${CMAKE_MATCH_1}" types)
    if(types STREQUAL "")
      set(count 0)
    else()
      string(REPLACE "," ";" types "${types}")
      list(LENGTH types count)
    endif()
  endif()
  list(APPEND list_members "${member}:${dispid}:${count}")
endforeach()

# --- The interface, as its IDL declares it: "[id(N)] HRESULT member(parameters);".
file(READ ${IDL} idl_text)
string(REGEX REPLACE "//[^\n]*" "" idl_text "${idl_text}")
string(REGEX MATCH "interface[ \t\r\n]+${INTERFACE}[ \t\r\n]*:[^{]*{[^}]*}" body "${idl_text}")
if(body STREQUAL "")
  message(FATAL_ERROR "member_list_check: ${IDL} declares no interface ${INTERFACE}")
endif()
# One declaration a list item: the text between semicolons (a CMake list separator).
string(REGEX REPLACE "^[^{]*{" "" body "${body}")
string(REGEX REPLACE "}$" "" body "${body}")
string(REGEX REPLACE "[\r\n\t ]+" " " declarations "${body}")
set(idl_members "")
foreach(declaration IN LISTS declarations)
  string(STRIP "${declaration}" declaration)
  if(declaration STREQUAL "")
    continue()
  endif()
  if(NOT declaration MATCHES "^\\[ ?id\\(([^)]*)\\) ?\\] ?[A-Za-z_]+ ([A-Za-z_][A-Za-z_0-9]*) ?\\((.*)\\)$")
    message(FATAL_ERROR "member_list_check: cannot read '${declaration}' in ${IDL}")
  endif()
  set(dispid "${CMAKE_MATCH_1}")
  set(member "${CMAKE_MATCH_2}")
  set(parameters "${CMAKE_MATCH_3}")
  _dispid_value("${dispid}" dispid)
  string(REGEX MATCHALL "\\[in\\]" inputs "${parameters}")
  list(LENGTH inputs count)
  list(APPEND idl_members "${member}:${dispid}:${count}")
endforeach()

# --- The comparison, member by member.
list(LENGTH list_members list_size)
list(LENGTH idl_members idl_size)
set(problems "")
if(NOT list_size EQUAL idl_size)
  string(APPEND problems "\n  ${LIST} has ${list_size} members, ${INTERFACE} has ${idl_size}")
endif()
set(at 0)
while(at LESS list_size OR at LESS idl_size)
  set(ours "(none)")
  set(theirs "(none)")
  if(at LESS list_size)
    list(GET list_members ${at} ours)
  endif()
  if(at LESS idl_size)
    list(GET idl_members ${at} theirs)
  endif()
  if(NOT ours STREQUAL theirs)
    string(APPEND problems "\n  member ${at}: the list says ${ours}, the IDL ${theirs} (name:DISPID:parameters)")
  endif()
  math(EXPR at "${at} + 1")
endwhile()
if(problems)
  message(FATAL_ERROR "member_list_check: ${LIST} does not match ${INTERFACE} in ${IDL}:${problems}")
endif()
if(DEFINED STAMP)
  file(WRITE ${STAMP} "${list_size} members match\n")
endif()
