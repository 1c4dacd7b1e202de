# Every line the sample prints is JSON, whatever the characters of a text:
# byte data in Latin-1 as well as UTF-8, and control characters.
#   cmake -DKIT_SAMPLE=... -DWORK=... -P TextAsJson.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# Each case: the symbol's bytes in hex, and the text the JSON must carry,
# itself written as JSON.
set(cases
  [=[636166e92063 72e86d65|café crème]=]
  [=[e282ac20c3a9|€ é]=]
  [=[41ff0942|A\u00ff\tB]=]
  [=[e0808022|\u00e0\u0080\u0080\"]=])
set(index 0)
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 hex)
  list(GET parts 1 expected)
  string(REPLACE " " "" hex "${hex}")
  math(EXPR index "${index} + 1")
  set(data ${WORK}/data${index}.bin)
  set(image ${WORK}/code${index}.png)
  execute_process(COMMAND python3 -c "import sys; open(sys.argv[1], 'wb').write(bytes.fromhex(sys.argv[2]))"
                  ${data} ${hex} RESULT_VARIABLE made)
  execute_process(COMMAND qrencode -8 -s 6 -r ${data} -o ${image} RESULT_VARIABLE encoded)
  if(NOT made EQUAL 0 OR NOT encoded EQUAL 0)
    message(FATAL_ERROR "could not make the symbol for ${hex}")
  endif()
  execute_process(COMMAND ${KIT_SAMPLE} ${image} OUTPUT_VARIABLE output ERROR_QUIET RESULT_VARIABLE captured)
  if(NOT captured EQUAL 0)
    message(FATAL_ERROR "the capture of ${hex} failed")
  endif()
  string(REPLACE "\n" ";" lines "${output}")
  set(found "")
  foreach(line ${lines})
    string(JSON kind ERROR_VARIABLE error GET "${line}" kind)
    if(error)
      message(FATAL_ERROR "not JSON for ${hex}: ${line}")
    endif()
    if(kind STREQUAL "Barcode")
      string(JSON found GET "${line}" text)
      string(JSON bytes GET "${line}" bytes)
    endif()
  endforeach()
  string(JSON wanted GET "[\"${expected}\"]" 0)
  if(NOT found STREQUAL wanted OR NOT bytes STREQUAL hex)
    message(FATAL_ERROR "${hex}: text '${found}' bytes ${bytes}, expected '${wanted}'")
  endif()
endforeach()
