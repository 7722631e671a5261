# Debian's hardening flags (dpkg-buildflags with hardening=+all: _FORTIFY_SOURCE,
# the stack protector, format checks, relro and bind-now) for the programs the
# Debian packages are made of. Only in a plain optimised tree on a system with
# dpkg: the sanitizer and fuzzing trees have their own instrumentation, and
# _FORTIFY_SOURCE needs optimisation. -ffile-prefix-map is left out: it is for
# reproducible source paths, not hardening, and would change __FILE__ for the
# tests.
option(DALVO_DEBIAN_BUILDFLAGS "Build with the hardening flags of dpkg-buildflags (Linux, plain trees)" ON)
if(NOT DALVO_DEBIAN_BUILDFLAGS OR MSVC OR DALVO_FUZZ OR NOT DALVO_SANITIZE STREQUAL ""
   OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CMAKE_BUILD_TYPE STREQUAL "Debug" OR CMAKE_BUILD_TYPE STREQUAL "")
  return()
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: no Debian hardening flags")
  return()
endif()
set(DALVO_HARDENING_FLAGS "")
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${DPKG_BUILDFLAGS} --get ${kind}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # The optimisation and debug information are the build type's.
  list(FILTER flags EXCLUDE REGEX "^-ffile-prefix-map=|^-O[0-9s]?$|^-g$")
  if(kind STREQUAL "LDFLAGS")
    add_link_options(${flags})
  else()
    add_compile_options(${flags})
  endif()
  list(APPEND DALVO_HARDENING_FLAGS ${flags})
endforeach()
message(STATUS "Debian hardening flags: ${DALVO_HARDENING_FLAGS}")
