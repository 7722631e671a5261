# Checks that the translation TS is complete for the sources: lupdate brings a
# copy of it up to date in WORK, and the check fails when the copy has an entry
# without a finished translation (a new or changed source text comes in as
# "unfinished") or one whose source text is gone ("vanished"/"obsolete"), or when
# a translation loses a placeholder (%1, %2, ...) of its source text.
# cmake -DLUPDATE=lupdate -DTS=file.ts -DSOURCES_FILE=list -DINCLUDE=dir -DWORK=dir -P CheckTranslation.cmake
cmake_minimum_required(VERSION 3.25)
foreach(v LUPDATE TS SOURCES_FILE INCLUDE WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "CheckTranslation: ${v} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${TS} NAME)
file(COPY_FILE ${TS} ${WORK}/${name})
execute_process(COMMAND ${LUPDATE} -locations none -I ${INCLUDE} @${SOURCES_FILE} -ts ${WORK}/${name}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${rc}):\n${out}\n${err}")
endif()
file(READ ${WORK}/${name} ts)
# ";" would split the lists below, and "[" "]" would join their elements.
string(REPLACE ";" "{semicolon}" ts "${ts}")
string(REPLACE "[" "{bracket}" ts "${ts}")
string(REPLACE "]" "{closing-bracket}" ts "${ts}")
string(REGEX MATCHALL "<message>[^<]*<source>[^<]*</source>[^<]*<translation type=\"(unfinished|vanished|obsolete)\""
       bad "${ts}")
# Messages with attributes or comments: count the markers themselves too.
string(REGEX MATCHALL "type=\"(unfinished|vanished|obsolete)\"" markers "${ts}")
list(LENGTH markers count)
if(count GREATER 0)
  set(list "")
  foreach(m ${bad})
    string(REGEX REPLACE ".*<source>([^<]*)</source>.*type=\"([a-z]+)\".*" "  \\2: \\1" line "${m}")
    string(REPLACE "{semicolon}" ";" line "${line}")
    string(REPLACE "{bracket}" "[" line "${line}")
    string(REPLACE "{closing-bracket}" "]" line "${line}")
    string(APPEND list "${line}\n")
  endforeach()
  message(FATAL_ERROR "${name}: ${count} entries are not finished or are gone from the sources:\n${list}"
                      "Run: cmake --build <build> --target dalvo_app_lupdate, translate them and mark them finished.")
endif()
# Placeholders: every %N of a source text is in its translation.
string(REGEX MATCHALL "<source>[^<]*</source>[ \t\r\n]*<translation>[^<]*</translation>" pairs "${ts}")
list(LENGTH pairs npairs)
foreach(p ${pairs})
  string(REGEX REPLACE "<source>([^<]*)</source>.*" "\\1" src "${p}")
  string(REGEX REPLACE ".*<translation>([^<]*)</translation>" "\\1" tra "${p}")
  string(REGEX MATCHALL "%[1-9]" ph "${src}")
  foreach(x ${ph})
    string(FIND "${tra}" "${x}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${name}: the translation of \"${src}\" lacks ${x}")
    endif()
  endforeach()
endforeach()
string(REGEX MATCHALL "<message>" messages "${ts}")
list(LENGTH messages nmessages)
if(npairs EQUAL 0 OR nmessages EQUAL 0)
  message(FATAL_ERROR "${name}: no translated entries")
endif()
message(STATUS "${name}: ${nmessages} entries, all translated")
