set(ZX_TOP_SOURCES
  gridtype_factories.cpp)
