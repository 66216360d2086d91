# Run by `cmake --install` (and cpack): installs the desktop entry with an Exec line for
# the prefix the install runs with. Under /usr, whose bin is on every session's PATH,
# Exec names the program alone; under any other prefix (~/.local, /opt/...) it names
# the installed file, since menus drop an entry whose program they cannot find.
# Set before it: pricelookup_desktop_source, pricelookup_desktop_staged,
# pricelookup_bindir, pricelookup_datadir.
set(exec pricelookup)
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(exec "${CMAKE_INSTALL_PREFIX}/${pricelookup_bindir}/pricelookup")
  # A path with characters that an Exec line reserves stands in double quotes, with
  # the quoted ones escaped; the entry's own string escaping then doubles backslashes.
  if(exec MATCHES "[^-A-Za-z0-9/._+,=@]")
    string(REPLACE "\\" "\\\\" exec "${exec}")
    foreach(reserved "\"" "`" "$")
      string(REPLACE "${reserved}" "\\${reserved}" exec "${exec}")
    endforeach()
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REPLACE "%" "%%" exec "${exec}")
    set(exec "\"${exec}\"")
  endif()
endif()
file(READ "${pricelookup_desktop_source}" entry)
string(REGEX REPLACE "\nExec=pricelookup\n" "\nExec=${exec}\n" entry "${entry}")
# Written in a folder of this install's own, named by its destination: installs to
# other places may run at the same time from the same build.
string(SHA1 staging "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
string(RANDOM LENGTH 8 random)
string(APPEND staging "-${random}")
get_filename_component(staged_name "${pricelookup_desktop_staged}" NAME)
get_filename_component(staged_dir "${pricelookup_desktop_staged}" DIRECTORY)
set(staged "${staged_dir}/${staging}/${staged_name}")
file(WRITE "${staged}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${pricelookup_datadir}/applications"
  TYPE FILE FILES "${staged}")
file(REMOVE_RECURSE "${staged_dir}/${staging}")
