set(ZX_CUBEMESH_SOURCES
  cubevertexbodies.cpp
  cubevertexbodies_data.cpp
  cubefacetriangulation.cpp)
