# The core library is built from layers, one per subsystem, each an object
# library. Tests link only the layers they exercise, so a layer under work
# never breaks the build of the layers below it; the shared library
# `zarvix` holds them all.

set_property(GLOBAL PROPERTY ZX_LAYERS "")

# zx_layer(<name> SOURCES <files...> DEPENDS <layers...> [COMPLETES <layers...>])
# A layer that completes another defines some of that layer's operations
# (a virtual of a lower class whose code needs the upper layer), so whatever
# links the completed layer links the completing one as well.
function(zx_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPENDS;COMPLETES" ${ARGN})
  if(NOT L_SOURCES)
    return()
  endif()
  add_library(zx_${name} OBJECT ${L_SOURCES})
  target_include_directories(zx_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(zx_${name} PUBLIC ZLIB::ZLIB Threads::Threads)
  # Resolved at generation time, so a layer may be defined before a layer
  # it depends on; a layer without sources has no target and is skipped.
  foreach(dep IN LISTS L_DEPENDS)
    target_link_libraries(zx_${name} PUBLIC $<TARGET_NAME_IF_EXISTS:zx_${dep}>)
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ZX_LAYERS zx_${name})
  set_property(GLOBAL PROPERTY ZX_LAYER_DEPS_${name} ${L_DEPENDS})
  foreach(completed IN LISTS L_COMPLETES)
    set_property(GLOBAL APPEND PROPERTY ZX_LAYER_COMPANIONS_${completed} ${name})
  endforeach()
endfunction()

# The object files of a layer, of every layer it depends on and of every
# layer that completes one of them.
function(zx_layer_objects out)
  set(result "")
  set(pending ${ARGN})
  set(seen "")
  while(pending)
    list(POP_FRONT pending layer)
    if(layer IN_LIST seen OR NOT TARGET zx_${layer})
      continue()
    endif()
    list(APPEND seen ${layer})
    list(APPEND result zx_${layer})
    get_property(deps GLOBAL PROPERTY ZX_LAYER_DEPS_${layer})
    get_property(companions GLOBAL PROPERTY ZX_LAYER_COMPANIONS_${layer})
    list(APPEND pending ${deps} ${companions})
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
