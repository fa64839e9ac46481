# cmake -DROOT=<platform folder> -DSTAMP=<file> -P check-layer-includes.cmake
#
# Fails on a quoted include that leaves its own folder ("../"): a layer
# names another layer's header as "<layer>/<header>.h", which only the
# layers that link that layer can find.
file(GLOB_RECURSE files
  ${ROOT}/src/*.cpp ${ROOT}/src/*.h
  ${ROOT}/linux/src/*.cpp ${ROOT}/linux/src/*.h
  ${ROOT}/testseams/src/*.cpp ${ROOT}/testseams/src/*.h)
set(found "")
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\./")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name ${ROOT} ${file})
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "An include leaves its layer's folder; name the header "
    "as \"<layer>/<header>.h\" and link that layer:${found}")
endif()
file(TOUCH ${STAMP})
