# Every dependency is looked up here, so a missing one fails the configure
# step with the name of the Debian package that brings it.

find_package(ZLIB)
if(NOT ZLIB_FOUND)
  message(FATAL_ERROR "zlib not found: install the Debian package zlib1g-dev")
endif()

find_package(Threads REQUIRED)

set(CGAL_DO_NOT_WARN_ABOUT_CMAKE_BUILD_TYPE TRUE)
find_package(CGAL QUIET)
if(NOT CGAL_FOUND)
  message(FATAL_ERROR "CGAL not found: install the Debian packages libcgal-dev, libgmp-dev and libmpfr-dev")
endif()

if(ZARVIX_BUILD_MODULE)
  find_package(Python3 3.12 EXACT COMPONENTS Interpreter Development.Module)
  if(NOT Python3_FOUND)
    message(FATAL_ERROR
      "CPython 3.12 with its headers not found: pass -DPython3_EXECUTABLE=<python3.12> "
      "(on these machines: PYENV_VERSION=3.12.1 pyenv which python3.12)")
  endif()
  find_path(PYBIND11_INCLUDE_DIR pybind11/pybind11.h)
  if(NOT PYBIND11_INCLUDE_DIR)
    message(FATAL_ERROR "pybind11 not found: install the Debian package pybind11-dev")
  endif()
endif()

if(ZARVIX_BUILD_TESTS)
  find_package(GTest)
  if(NOT GTest_FOUND)
    message(FATAL_ERROR "GoogleTest not found: install the Debian packages libgtest-dev and libgmock-dev")
  endif()
  include(GoogleTest)
endif()

if(ZARVIX_BUILD_BENCH)
  find_package(benchmark)
  if(NOT benchmark_FOUND)
    message(FATAL_ERROR "Google Benchmark not found: install the Debian package libbenchmark-dev")
  endif()
endif()
