# Every path the developers' documents name in backticks (`update/RunEnd.h`,
# `unattended/OneCopy`, `tests/app/`) is in the tree: a file, a folder, a
# class's file pair named without its extension, or a folder's sub-folder
# named alone (`uidriver/`). Usage:
#   cmake -DROOT=<source folder> -P DocumentPaths.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT: the source folder")
endif()

# Paths that name the installed program's folder, not the tree.
set(installed_prefixes "lang/")

file(GLOB documents ${ROOT}/README.md ${ROOT}/docs/*.md)
set(missing)
foreach(document ${documents})
  file(READ ${document} text)
  # A relative path: a name, a slash, then no space; "X" stands for any
  # file (`device/X.cpp`) and <...> for a part the reader fills in.
  string(REGEX MATCHALL "`[A-Za-z_][A-Za-z0-9_.-]*/[^` ]*`" quoted "${text}")
  foreach(token ${quoted})
    string(REGEX REPLACE "^`(.*)`$" "\\1" path "${token}")
    string(REGEX REPLACE "/$" "" path "${path}")
    if(path MATCHES "[<>:\\\\*]" OR path MATCHES "(^|/)X\\.")
      continue()
    endif()
    set(installed FALSE)
    foreach(prefix ${installed_prefixes})
      string(FIND "${path}" "${prefix}" at)
      if(at EQUAL 0)
        set(installed TRUE)
      endif()
    endforeach()
    if(installed OR path MATCHES "^build/")
      continue()
    endif()
    if(EXISTS ${ROOT}/${path} OR EXISTS ${ROOT}/${path}.h OR EXISTS ${ROOT}/${path}.cpp)
      continue()
    endif()
    # A sub-folder named alone (`uidriver/`) in the text about its parent.
    if(NOT path MATCHES "/")
      file(GLOB subfolders LIST_DIRECTORIES true ${ROOT}/*/${path})
      if(subfolders)
        continue()
      endif()
    endif()
    file(RELATIVE_PATH name ${ROOT} ${document})
    list(APPEND missing "${name}: ${path}")
  endforeach()
endforeach()

if(missing)
  list(REMOVE_DUPLICATES missing)
  list(JOIN missing "\n  " lines)
  message(FATAL_ERROR "Documents name paths the tree does not hold:\n  ${lines}")
endif()
list(LENGTH documents count)
message(STATUS "Every path in ${count} documents is in the tree")
