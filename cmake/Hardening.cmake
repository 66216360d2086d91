# The hardening flags that Debian builds its packages with, as dpkg-buildflags gives
# them with every hardening feature on: stack protector, format checks, the fortified
# C library functions (only where the build optimizes: without optimization they do
# nothing and GCC warns), a read-only relocation table bound at start (relro, now).
# Only those flags are taken; optimization and debug information stay the build
# type's. A machine without dpkg-buildflags builds without them.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
  set(pricelookup_hardening_compile "")
  set(pricelookup_hardening_link "")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag IN LISTS flags)
      if(flag MATCHES "^-D_FORTIFY_SOURCE=")
        # The sanitizers intercept the same functions; their build stays unfortified.
        if(NOT PRICELOOKUP_SANITIZE)
          list(APPEND pricelookup_hardening_compile "$<$<NOT:$<CONFIG:Debug>>:${flag}>")
        endif()
      elseif(flag MATCHES "^-fstack-protector|^-fstack-clash-protection$|^-fcf-protection|^-Wformat$|^-Werror=format-security$")
        list(APPEND pricelookup_hardening_compile ${flag})
      elseif(flag MATCHES "^-Wl,-z,(relro|now)$")
        list(APPEND pricelookup_hardening_link ${flag})
      endif()
    endforeach()
  endforeach()
  add_compile_options(${pricelookup_hardening_compile})
  add_link_options(${pricelookup_hardening_link})
else()
  message(STATUS "dpkg-buildflags not found: building without Debian's hardening flags")
endif()
