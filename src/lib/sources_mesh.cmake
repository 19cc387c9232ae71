set(ZX_MESH_SOURCES
  solid.cpp)
