# Runs the built stampora-batch on a picture and a file that is none, into a fresh folder: it
# starts without a display, writes the picture, names the other file and exits with 1.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(
  COMMAND "${PROGRAM}" -o "${WORK}/out" "${DATA}/iptc_fujifilm_s1pro.jpg" "${DATA}/not_an_image.jpg"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
set(fault "")
if(NOT status EQUAL 1)
  set(fault "exit status ${status}, expected 1")
elseif(NOT EXISTS "${WORK}/out/iptc_fujifilm_s1pro.jpg")
  set(fault "no output written")
elseif(NOT err MATCHES "not_an_image\\.jpg")
  set(fault "the file that is no picture was not named")
elseif(NOT err MATCHES "1 written, 1 failed")
  set(fault "no summary")
endif()
file(REMOVE_RECURSE "${WORK}")
if(fault)
  message(FATAL_ERROR "stampora-batch: ${fault}\nstdout:\n${out}\nstderr:\n${err}")
endif()
