# Preprocesses one include of ALLOWED and one of each FORBIDDEN header with the include folders a
# library's code sees (INCLUDES, '|'-separated): the first must be found, every other one must not.
string(REPLACE "|" ";" includes "${INCLUDES}")
list(TRANSFORM includes PREPEND "-I")
string(REPLACE "|" ";" forbidden "${FORBIDDEN}")

function(preprocess header result output)
  set(source ${WORK}/${LIBRARY}_${header}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} -E ${includes} ${source} -o ${source}.i
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  set(${result} ${rc} PARENT_SCOPE)
  set(${output} "${err}" PARENT_SCOPE)
endfunction()

preprocess(${ALLOWED} rc err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} cannot include ${ALLOWED}, which it links:\n${err}")
endif()
foreach(header IN LISTS forbidden)
  preprocess(${header} rc err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${LIBRARY} reaches ${header}, a header of a layer it does not link")
  endif()
  if(NOT err MATCHES "${header}: No such file")
    message(FATAL_ERROR "${LIBRARY}: ${header} failed for another reason:\n${err}")
  endif()
endforeach()
