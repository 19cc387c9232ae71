set(ZX_MESH_SOURCES
  minkmesh.cpp
  minkstep.cpp
  planarmesh.cpp
  solid.cpp
  voxel_stlmesh.cpp)
