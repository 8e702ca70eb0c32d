# Runs the Blender model build, or takes its outputs from the cache when nothing changed.
#   cmake -DBLENDER=... -DINPUTS="file|file|..." -DSCRIPT=figure_models.py -DSKELETON=...
#         -DCLIPS=... -DPRUNE=<prune_morphs> -DOUT=<assets folder> -P build_models.cmake
# The cache key is a hash of every input file and of Blender's version; the cache lives
# outside the build folder ($ZARVO_CACHE, else ~/.cache/zarvo), so a fresh build folder
# (CI's clean clone) skips Blender when the inputs have not changed.
set(FILES footballer.glb player_mobile.glb player_wide)

execute_process(COMMAND ${BLENDER} --version OUTPUT_VARIABLE version RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "figure models: ${BLENDER} --version failed")
endif()
string(REGEX MATCH "Blender [0-9.]+" version "${version}")
string(REPLACE "|" ";" INPUTS "${INPUTS}")
set(key "${version}")
foreach(f IN LISTS INPUTS)
  file(SHA256 ${f} h)
  string(APPEND key ";${h}")
endforeach()
string(SHA256 key "${key}")
string(SUBSTRING ${key} 0 24 key)

if(DEFINED ENV{ZARVO_CACHE})
  set(cache_root $ENV{ZARVO_CACHE})
elseif(DEFINED ENV{HOME})
  set(cache_root $ENV{HOME}/.cache/zarvo)
endif()
set(cache ${cache_root}/models-${key})

file(MAKE_DIRECTORY ${OUT})
set(hit TRUE)
foreach(f IN LISTS FILES)
  if(NOT cache_root OR NOT EXISTS ${cache}/${f})
    set(hit FALSE)
  endif()
endforeach()

if(hit)
  foreach(f IN LISTS FILES)
    file(COPY_FILE ${cache}/${f} ${OUT}/${f})
    file(TOUCH ${OUT}/${f})
  endforeach()
  message(STATUS "figure models: unchanged inputs, taken from ${cache}")
  return()
endif()

set(work ${OUT}/.models-work)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
string(TIMESTAMP start "%s")
# -t 1: one thread, so that the output is the same byte for byte. Without
# --python-exit-code a failing script would still exit 0. The exporter's "ERROR" line
# about the missing Draco library is harmless: the exit code and the outputs decide.
execute_process(
  COMMAND ${BLENDER} --background --factory-startup -t 1 --python-exit-code 1 --python ${SCRIPT}
          -- ${SKELETON} ${CLIPS} ${work}
  OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE rc)
string(TIMESTAMP stop "%s")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "figure models: Blender failed (exit ${rc}):\n${log}")
endif()
foreach(f IN LISTS FILES)
  if(NOT EXISTS ${work}/${f})
    message(FATAL_ERROR "figure models: Blender wrote no ${f}:\n${log}")
  endif()
endforeach()
execute_process(COMMAND ${PRUNE} ${work}/footballer.glb ${work}/footballer.pruned.glb RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "figure models: the morph post-pass failed")
endif()
file(RENAME ${work}/footballer.pruned.glb ${work}/footballer.glb)
math(EXPR seconds "${stop} - ${start}")
message(STATUS "figure models: Blender took ${seconds} s")

foreach(f IN LISTS FILES)
  file(COPY_FILE ${work}/${f} ${OUT}/${f})
  file(TOUCH ${OUT}/${f})
endforeach()
if(cache_root)
  # Fill the cache through a temporary folder renamed at the end, so that a build broken
  # off half-way never leaves a partial entry behind.
  set(tmp ${cache}.tmp-${key})
  file(REMOVE_RECURSE ${tmp})
  file(MAKE_DIRECTORY ${tmp})
  foreach(f IN LISTS FILES)
    file(COPY_FILE ${work}/${f} ${tmp}/${f})
  endforeach()
  file(REMOVE_RECURSE ${cache})
  file(RENAME ${tmp} ${cache} RESULT moved)
endif()
file(REMOVE_RECURSE ${work})
