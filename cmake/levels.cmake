# SPDX-License-Identifier: GPL-2.0-or-later
# The levels of src/levels.txt, built: one static library per folder (keldrav_FOLDER, a slash
# made an underscore), compiled against a view in the build tree that holds only the folder
# and the folders of lower levels built so far, so an include that goes up or sideways does
# not compile. Each header is also compiled on its own in its folder's view (unless
# KELDRAV_HEADER_CHECKS is off). A library links the libraries of every lower level.
set(KELDRAV_LEVELS_TABLE ${PROJECT_SOURCE_DIR}/src/levels.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${KELDRAV_LEVELS_TABLE})

# The table's levels, lowest first, each a list of folders ("a;b"), in the variable named out.
function(keldrav_read_levels out)
  file(STRINGS ${KELDRAV_LEVELS_TABLE} lines REGEX "^[^#]")
  set(levels)
  foreach(line ${lines})
    string(STRIP "${line}" line)
    string(REGEX REPLACE "[ \t]+" "," level "${line}")
    list(APPEND levels "${level}")
  endforeach()
  set(${out} ${levels} PARENT_SCOPE)
endfunction()

# keldrav_add_levels(FOLDERS folder...): the libraries of those folders of the table. A file
# NAME_main.cpp is the entry of a build, an executable of its own, and stays out of its
# folder's library. The view of a folder is KELDRAV_VIEW on its library, for such an entry.
function(keldrav_add_levels)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "FOLDERS")
  keldrav_read_levels(levels)
  set(lower)
  foreach(level ${levels})
    string(REPLACE "," ";" folders "${level}")
    foreach(folder ${folders})
      if(NOT folder IN_LIST arg_FOLDERS)
        continue()
      endif()
      string(REPLACE "/" "_" name "${folder}")
      set(view ${PROJECT_BINARY_DIR}/levels/${name})
      file(REMOVE_RECURSE ${view})
      foreach(visible ${lower} ${folder})
        get_filename_component(parent ${view}/${visible} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${visible} ${view}/${visible} SYMBOLIC)
      endforeach()
      file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
      list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
      file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src
           ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
      set(header_checks)
      # A folder of headers alone keeps its checks: they are its library's only sources.
      if(NOT KELDRAV_HEADER_CHECKS AND sources)
        set(headers)
      endif()
      foreach(header ${headers})
        string(REPLACE "/" "_" check_name "${header}")
        set(check ${PROJECT_BINARY_DIR}/header_checks/${check_name}.cpp)
        file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${header}\"\n")
        list(APPEND header_checks ${check})
      endforeach()
      add_library(keldrav_${name} STATIC ${sources} ${header_checks})
      target_include_directories(keldrav_${name} PRIVATE ${view})
      set_target_properties(keldrav_${name} PROPERTIES KELDRAV_VIEW ${view})
      foreach(below ${lower})
        string(REPLACE "/" "_" below_name "${below}")
        target_link_libraries(keldrav_${name} PUBLIC keldrav_${below_name})
      endforeach()
    endforeach()
    # Only folders that are built are seen from above: a room the build leaves out (the
    # window in the page's build) cannot be included there.
    foreach(folder ${folders})
      string(REPLACE "/" "_" name "${folder}")
      if(TARGET keldrav_${name})
        list(APPEND lower ${folder})
      endif()
    endforeach()
  endforeach()
endfunction()

# The folders of the table, lowest first, that start with prefix (such as "host/") for mode
# INCLUDE, or that do not for EXCLUDE.
function(keldrav_level_folders out mode prefix)
  keldrav_read_levels(levels)
  string(REPLACE "," ";" folders "${levels}")
  list(FILTER folders ${mode} REGEX "^${prefix}")
  set(${out} ${folders} PARENT_SCOPE)
endfunction()
