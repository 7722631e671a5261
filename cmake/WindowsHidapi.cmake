# hidapi for Windows builds (docs/windows.md). Either vcpkg's hidapi
# (its CMake config; hidapi::winapi is the library itself, hidapi::hidapi only an
# interface over it), or the hidapi release zip unpacked at
# DALVO_HIDAPI_ROOT (include/hidapi.h, x64/hidapi.lib and x64/hidapi.dll).
# Sets DALVO_HIDAPI_TARGET.
find_package(hidapi CONFIG QUIET)
if(TARGET hidapi::winapi)
  set(DALVO_HIDAPI_TARGET hidapi::winapi)   # an imported DLL: install() copies its file
  return()
endif()
set(DALVO_HIDAPI_ROOT "" CACHE PATH "The unpacked hidapi release zip (hidapi-win), when hidapi is not from vcpkg")
find_path(DALVO_HIDAPI_INCLUDE_DIR hidapi.h PATHS ${DALVO_HIDAPI_ROOT}/include PATH_SUFFIXES hidapi REQUIRED)
find_library(DALVO_HIDAPI_IMPLIB hidapi PATHS ${DALVO_HIDAPI_ROOT}/x64 REQUIRED)
find_file(DALVO_HIDAPI_DLL hidapi.dll PATHS ${DALVO_HIDAPI_ROOT}/x64 REQUIRED)
add_library(dalvo_hidapi SHARED IMPORTED)
set_target_properties(dalvo_hidapi PROPERTIES
  IMPORTED_IMPLIB ${DALVO_HIDAPI_IMPLIB}
  IMPORTED_LOCATION ${DALVO_HIDAPI_DLL}
  INTERFACE_INCLUDE_DIRECTORIES ${DALVO_HIDAPI_INCLUDE_DIR})
set(DALVO_HIDAPI_TARGET dalvo_hidapi)
