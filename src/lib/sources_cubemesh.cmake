set(ZX_CUBEMESH_SOURCES
  cubevertexbodies.cpp
  cubevertexbodies_data.cpp
  cubefacetriangulation.cpp
  cubemesher.cpp
  cubepolyhedron.cpp
  voxel_0_stlmesh.cpp)
