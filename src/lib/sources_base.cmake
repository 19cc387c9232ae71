set(ZX_BASE_SOURCES
  assertion.cpp
  gzstream.cpp
  vector_kernels.cpp
  xmlparser.cpp
  xmltokenizer.cpp
  xmlwriter.cpp)
