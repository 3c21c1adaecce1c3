# Writes to OUT, one per line, the DLLs that the Windows program and plugins FILES import from the folders
# DIRS, followed from import to import; Windows' own DLLs, found in none of them, are left out.
# Usage: cmake -DFILES="exe;plugin..." -DDIRS="dir;..." -DOBJDUMP=x86_64-w64-mingw32-objdump -DOUT=file -P
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND ${OBJDUMP})
list(POP_FRONT FILES program)
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${program}
  MODULES ${FILES}
  DIRECTORIES ${DIRS}
  RESOLVED_DEPENDENCIES_VAR found
  UNRESOLVED_DEPENDENCIES_VAR windows_own
  CONFLICTING_DEPENDENCIES_PREFIX conflicting)
if(conflicting_FILENAMES)
  message(FATAL_ERROR "found in more than one folder: ${conflicting_FILENAMES}")
endif()
list(SORT found)
list(JOIN found "\n" lines)
file(WRITE ${OUT} "${lines}\n")
