// Entry of the extension module: a multi-phase initialisation whose
// execution slot registers the Python API once per interpreter.
#include <pybind11/pybind11.h>

#include <cctype>
#include <cstring>
#include <exception>

#include "bindings.h"

#ifndef ZARVIX_PYTHON_VERSION
#error "ZARVIX_PYTHON_VERSION must name the interpreter version the module is built for"
#endif

namespace py = pybind11;

namespace {

// Key of the module cache in the interpreter's state dictionary.
constexpr const char* module_cache_key = "zarvix.module_cache";

bool version_matches(const char* version) {
  const std::size_t n = std::strlen(ZARVIX_PYTHON_VERSION);
  return std::strncmp(version, ZARVIX_PYTHON_VERSION, n) == 0 &&
         !std::isdigit(static_cast<unsigned char>(version[n]));
}

// Modules already built in this interpreter, by name; a repeated import
// must not register the types a second time.
py::dict module_cache() {
  PyObject* state = PyInterpreterState_GetDict(PyInterpreterState_Get());
  if (!state) throw py::import_error("zarvix: the interpreter has no state dictionary");
  auto dict = py::reinterpret_borrow<py::dict>(state);
  if (!dict.contains(module_cache_key)) dict[module_cache_key] = py::dict();
  return dict[module_cache_key].cast<py::dict>();
}

void define_module(py::module_& m) {
  m.doc() = "Python bindings for the Zarvix 3D interlocking puzzle library";
  register_voxel_enum(m);
  register_solution_types(m);
  register_model_types(m);
}

// Turns a C++ exception of a module slot into the pending Python error.
void set_import_error() {
  try {
    throw;
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_ImportError, e.what());
  } catch (...) {
    PyErr_SetString(PyExc_ImportError, "zarvix: unknown error while building the module");
  }
}

PyObject* create_module(PyObject* spec, PyModuleDef*) {
  try {
    py::object name = py::reinterpret_borrow<py::object>(spec).attr("name");
    py::dict cache = module_cache();
    if (cache.contains(name)) return py::object(cache[name]).release().ptr();
    return PyModule_NewObject(name.ptr());
  } catch (...) {
    set_import_error();
    return nullptr;
  }
}

int exec_module(PyObject* module) {
  try {
    auto m = py::reinterpret_borrow<py::module_>(module);
    py::object name = m.attr("__spec__").attr("name");
    py::dict cache = module_cache();
    if (!cache.contains(name)) {
      define_module(m);
      cache[name] = m;
    }
    return 0;
  } catch (...) {
    set_import_error();
    return -1;
  }
}

PyModuleDef_Slot module_slots[] = {
    {Py_mod_create, reinterpret_cast<void*>(&create_module)},
    {Py_mod_exec, reinterpret_cast<void*>(&exec_module)},
    {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "zarvix",      // m_name
    nullptr,       // m_doc, set by the module body
    0,             // m_size
    nullptr,       // m_methods
    module_slots,  // m_slots
    nullptr,       // m_traverse
    nullptr,       // m_clear
    nullptr,       // m_free
};

}  // namespace

extern "C" PYBIND11_EXPORT PyObject* PyInit_zarvix() {
  const char* version = Py_GetVersion();
  if (!version_matches(version)) {
    PyErr_Format(PyExc_ImportError,
                 "Python version mismatch: module was compiled for Python %s, but the interpreter version is "
                 "incompatible: %s.",
                 ZARVIX_PYTHON_VERSION, version);
    return nullptr;
  }
  // The interpreter refuses isolated sub-interpreters through the slot, but
  // lets legacy ones through; the binding library's state is shared by the
  // whole process, so no sub-interpreter may load the module.
  if (PyInterpreterState_Get() != PyInterpreterState_Main()) {
    PyErr_SetString(PyExc_ImportError, "zarvix can only be imported into the main interpreter");
    return nullptr;
  }
  try {
    py::detail::get_internals();
  } catch (...) {
    set_import_error();
    return nullptr;
  }
  return PyModuleDef_Init(&module_def);
}
