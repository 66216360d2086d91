# Run by `cmake --install` (and cpack): installs the catalogue's systemd unit with an
# ExecStart that names the installed program under the prefix the install runs with.
# Under /usr the unit goes where this release's packages keep theirs, under any other
# prefix below that prefix. Set before it: pricelookup_unit_template,
# pricelookup_unit_staged, pricelookup_bindir, pricelookup_system_unit_dir.
set(program "${CMAKE_INSTALL_PREFIX}/${pricelookup_bindir}/pricelookup-catalogue")
if(program MATCHES "[ \"'\\\\]")
  # systemd splits ExecStart at spaces and takes C-style quotes: such a path is quoted.
  string(REPLACE "\\" "\\\\" program "${program}")
  string(REPLACE "\"" "\\\"" program "${program}")
  set(program "\"${program}\"")
endif()
set(unit_dir "${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(unit_dir "${pricelookup_system_unit_dir}")
endif()
file(READ "${pricelookup_unit_template}" unit)
string(REPLACE "@CATALOGUE_PROGRAM@" "${program}" unit "${unit}")
# Written in a folder of this install's own, named by its destination: installs to
# other places may run at the same time from the same build.
string(SHA1 staging "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
string(RANDOM LENGTH 8 random)
string(APPEND staging "-${random}")
get_filename_component(staged_name "${pricelookup_unit_staged}" NAME)
get_filename_component(staged_dir "${pricelookup_unit_staged}" DIRECTORY)
set(staged "${staged_dir}/${staging}/${staged_name}")
file(WRITE "${staged}" "${unit}")
file(INSTALL DESTINATION "${unit_dir}" TYPE FILE FILES "${staged}")
file(REMOVE_RECURSE "${staged_dir}/${staging}")
