set(ZX_MESH_SOURCES
  minkstep.cpp
  planarmesh.cpp
  solid.cpp)
