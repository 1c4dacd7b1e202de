# Writes the dynamic list a kit library links with: every global data object
# it defines except its vtables and typeinfo. Listed symbols stay preemptible,
# so a program's copy of a singleton or table is the one the library uses;
# everything else, functions and the vtables and typeinfo, binds inside the
# library, and the loader no longer looks those up through every loaded
# library when the library is loaded.
#   cmake -DNM=nm -DOBJECTS=objects.txt -DOUTPUT=list -P KitDynamicList.cmake
file(READ ${OBJECTS} objects)
string(STRIP "${objects}" objects)
string(REPLACE "\n" ";" objects "${objects}")
execute_process(COMMAND ${NM} --defined-only --extern-only --format=posix ${objects}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read the objects of ${OUTPUT}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(names "")
foreach(line ${lines})
  # "name type value size": data, read-only data, bss, small data, weak and
  # unique objects
  if(line MATCHES "^([^ ]+) [DdBbRrVvuGgSs] ")
    set(name "${CMAKE_MATCH_1}")
    if(NOT name MATCHES "^_ZT[VITCS]")
      list(APPEND names "${name}")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(JOIN names ";\n  " body)
# The list may not be empty; a library without data lists a name it lacks.
if(NOT names)
  set(body "kit_library_without_data")
endif()
set(text "{\n  ${body};\n};\n")
# Unchanged lists keep their time stamp.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE ${OUTPUT} "${text}")
endif()
