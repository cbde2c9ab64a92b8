# Writes the program's dynamic symbol list: every symbol the display module uses or defines. The
# program exports only these (the module's calls into the engine, and the inline functions' data
# and type information both sides must share) instead of all of its own thousands, which every
# library loaded at start would otherwise search through.
# Run as: cmake -DNM=nm -DMODULE=hexplanet-display.so -DOUT=list -P module-exports.cmake
execute_process(COMMAND ${NM} -D -P ${MODULE} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot list the symbols of ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${table}")
set(names)
foreach(line IN LISTS lines)
  # "name type [value size]"; a versioned reference reads name@VERSION.
  if(line MATCHES "^([^ @]+)")
    list(APPEND names "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
set(text "{\n")
foreach(name IN LISTS names)
  string(APPEND text "  ${name};\n")
endforeach()
string(APPEND text "};\n")
file(WRITE ${OUT} "${text}")
