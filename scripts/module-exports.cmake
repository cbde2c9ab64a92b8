# Writes the program's dynamic symbol list: every symbol the display module uses or defines. The
# program exports only these (the module's calls into the engine, and the inline functions' data
# and type information both sides must share) instead of all of its own thousands, which every
# library loaded at start would otherwise search through.
# Run as: cmake -DNM=nm -DMODULE=hexplanet-display.so -DOUT=list -P module-exports.cmake
set(names)
# MODULE2: a second module (physics) whose needs are added to the same list.
foreach(module IN ITEMS ${MODULE} ${MODULE2})
  execute_process(COMMAND ${NM} -D -P ${module} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot list the symbols of ${module}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${table}")
  foreach(line IN LISTS lines)
    # "name type [value size]"; a versioned reference reads name@VERSION.
    if(line MATCHES "^([^ @]+)")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
set(text "{\n")
foreach(name IN LISTS names)
  string(APPEND text "  ${name};\n")
endforeach()
string(APPEND text "};\n")
file(WRITE ${OUT} "${text}")
