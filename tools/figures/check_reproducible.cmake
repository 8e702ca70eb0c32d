# Builds the figure models twice from scratch (no cache) into fresh folders and fails
# unless both runs and the build's own assets are the same byte for byte.
#   cmake -DBLENDER=... -DINPUTS=... -DSCRIPT=... -DSKELETON=... -DCLIPS=... -DPRUNE=...
#         -DASSETS=<the build's assets folder> -DWORK=<scratch folder> -P check_reproducible.cmake
set(FILES footballer.glb player_mobile.glb player_wide)
file(REMOVE_RECURSE ${WORK})
foreach(run 1 2)
  set(ENV{ZARVO_CACHE} ${WORK}/cache${run})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DBLENDER=${BLENDER} -DINPUTS=${INPUTS} -DSCRIPT=${SCRIPT} -DSKELETON=${SKELETON}
            -DCLIPS=${CLIPS} -DPRUNE=${PRUNE} -DOUT=${WORK}/run${run} -P ${CMAKE_CURRENT_LIST_DIR}/build_models.cmake
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "model build ${run} failed")
  endif()
endforeach()
foreach(f IN LISTS FILES)
  file(SHA256 ${WORK}/run1/${f} a)
  file(SHA256 ${WORK}/run2/${f} b)
  file(SHA256 ${ASSETS}/${f} c)
  if(NOT a STREQUAL b OR NOT a STREQUAL c)
    message(FATAL_ERROR "${f} differs between generations")
  endif()
  message(STATUS "${f}: the same in both generations (${a})")
endforeach()
file(REMOVE_RECURSE ${WORK})
