set(ZX_BASE_SOURCES assertion.cpp vector_kernels.cpp)
