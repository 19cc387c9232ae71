set(ZX_MESH_SOURCES
  minkmesh.cpp
  minkstep.cpp
  planarmesh.cpp
  solid.cpp
  stl_0.cpp
  stlexporter_factory.cpp
  voxel_stlmesh.cpp)
