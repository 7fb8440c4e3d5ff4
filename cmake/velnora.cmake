# Build helpers shared by every subsystem folder.
#
# Sources are picked up by folder, so adding a module means adding its files;
# no list to edit. Two kinds of library exist:
#   velnora_library(NAME DIR DEPS...)          one library from DIR/*.cpp
#   velnora_edition_library(NAME DIR DEPS...)  NAME_pl and NAME_en from DIR/*.cpp,
#                                              the English one built with VELNORA_ENGLISH=1
# A folder with no sources yet gives an INTERFACE library, so dependants link
# before the first module lands.

function(velnora_glob out dir)
  file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER found EXCLUDE REGEX "/main\\.cpp$")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(velnora_add name sources deps defs)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${deps})
    if(defs)
      target_compile_definitions(${name} PUBLIC ${defs})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${deps})
    if(defs)
      target_compile_definitions(${name} INTERFACE ${defs})
    endif()
  endif()
endfunction()

function(velnora_library name dir)
  velnora_glob(sources ${dir})
  velnora_add(${name} "${sources}" "${ARGN}" "")
endfunction()

# DEPS may name edition libraries with the suffix @ed: it becomes _pl or _en.
function(velnora_edition_library name dir)
  velnora_glob(sources ${dir})
  foreach(ed pl en)
    set(deps "")
    foreach(d ${ARGN})
      string(REPLACE "@ed" "_${ed}" d "${d}")
      list(APPEND deps ${d})
    endforeach()
    if(ed STREQUAL "en")
      velnora_add(${name}_${ed} "${sources}" "${deps}" "VELNORA_ENGLISH=1")
    else()
      velnora_add(${name}_${ed} "${sources}" "${deps}" "")
    endif()
  endforeach()
endfunction()

# velnora_program(NAME SOURCES LIBS...): one program from the given sources.
# The web server starts a fresh process per request, and binding the shared
# C++ runtime costs more than most pages do: the deliverables carry it inside
# (not under the sanitizers, whose runtimes expect the shared one).
function(velnora_program name sources)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN})
  if(NOT VELNORA_SANITIZE AND NOT VELNORA_FUZZ)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# velnora_program_folder(NAME DIR LIBS...): one program from every .cpp of DIR
# (main.cpp included), so a program's folder holds its whole exchange.
function(velnora_program_folder name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  velnora_program(${name} "${sources}" ${ARGN})
endfunction()
