# SPDX-License-Identifier: Apache-2.0
# The compiler and linker flags Debian builds its packages with, hardening
# included (stack protector, fortify, format checks, relro and bind-now; PIE
# is the compiler's default), as dpkg-buildflags gives them. Included before
# any target is made, so the programs, the tests and the package are built
# alike. Machines without dpkg-buildflags build with CMake's own flags, and
# the sanitizer build with its own (fortified functions hide errors from
# AddressSanitizer).
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS OR ZELVAN_SANITIZE)
    return()
endif()

function(zelvan_dpkg_buildflags name out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${name}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

zelvan_dpkg_buildflags(CPPFLAGS cppflags)
zelvan_dpkg_buildflags(CXXFLAGS cxxflags)
zelvan_dpkg_buildflags(LDFLAGS ldflags)
# A build type chooses the optimisation and debug level; without one, Debian's
# -O2 -g stand (fortify needs optimisation).
if(CMAKE_BUILD_TYPE)
    list(FILTER cxxflags EXCLUDE REGEX "^-O[0-9s]?$|^-g$")
endif()
add_compile_options(${cppflags} ${cxxflags})
add_link_options(${ldflags})

# Stack clash protection and control-flow protection, which Debian 12's
# dpkg-buildflags does not give yet; later dpkg versions add them with
# hardening=+all.
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "zelvan_has${flag}" supported)
    check_cxx_compiler_flag(${flag} ${supported})
    if(${supported})
        add_compile_options(${flag})
    endif()
endforeach()
