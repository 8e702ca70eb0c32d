# Fails when a source folder includes a folder above its own layer. The layers, lowest
# first, and what each folder may include besides the standard library and its own headers:
#   base                                  nothing
#   simulation, club                      base
#   engine                                base
#   online, commentary                    base, simulation, club, engine
#   figures                               the above and commentary
#   scene                                 the above and figures
#   shell                                 everything
# The simulation, the club code and the data generator use no other library either: they
# build and test without a display.
cmake_policy(SET CMP0057 NEW)
set(allowed_base "")
set(allowed_simulation base)
set(allowed_club base)
set(allowed_engine base)
set(allowed_online base simulation club engine)
set(allowed_commentary base simulation club engine)
set(allowed_figures base simulation club engine commentary)
set(allowed_scene base simulation club engine commentary figures)
set(allowed_shell base simulation club engine online commentary figures scene)
set(allowed_tools base club)

set(bad "")
foreach(folder base simulation club engine online commentary figures scene shell tools)
  if(folder STREQUAL "tools")
    set(sources ${ROOT}/tools/make_football_data.cpp)
  else()
    file(GLOB_RECURSE sources ${ROOT}/src/${folder}/*.h ${ROOT}/src/${folder}/*.cpp)
  endif()
  foreach(f IN LISTS sources)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(l IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" inc "${l}")
      if(inc MATCHES "^([a-z_]+)/")
        set(top ${CMAKE_MATCH_1})
        if(NOT top STREQUAL folder AND NOT top IN_LIST allowed_${folder})
          list(APPEND bad "${f}: ${inc}")
        endif()
      elseif(NOT inc MATCHES "^[a-z_]+\\.(h|inc)$" AND NOT inc MATCHES "^\\.\\./\\.\\./data/[a-z_]+\\.inc$")
        list(APPEND bad "${f}: ${inc}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "These includes climb a layer:\n${text}")
endif()
