# The layering test: every #include "folder/..." in a layer's sources must name the layer's own
# folder or a layer below it that it links. A layer is a top folder ("engines") or a room of the
# runtime ("runtime/text"), so an include's layer is its first path component, or its first two
# when the first is runtime. LAYERS holds one "folder:allowed,allowed,..." entry per layer, as
# CMakeLists.txt records them; SOURCE_DIR is the source tree. An include without a folder (a
# header beside the source, a system header) is left alone.
cmake_minimum_required(VERSION 3.25)

if(NOT LAYERS)
  message(FATAL_ERROR "No layers given")
endif()
set(faults "")
foreach(layer IN LISTS LAYERS)
  string(REPLACE ":" ";" parts "${layer}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"/]+)/.*$" "\\1" top "${include}")
      if(top STREQUAL "runtime")
        string(REGEX REPLACE "^[^\"]*\"(runtime/[^\"/]+)/.*$" "\\1" top "${include}")
      endif()
      if(NOT top IN_LIST allowed)
        file(RELATIVE_PATH where ${SOURCE_DIR} ${source})
        string(STRIP "${include}" include)
        list(JOIN allowed ", " may)
        string(APPEND faults "\n  ${where}: ${include} (${folder} may include only ${may})")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes against the layer order:${faults}")
endif()
