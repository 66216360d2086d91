# `cpack -G DEB` in the build directory makes two Debian packages: pricelookup, the
# program with its desktop files, and pricelookup-catalogue, the sample catalogue as a
# system service. Their library dependencies come from the shared libraries the
# programs link against (dpkg-shlibdeps); the rest is declared here.
set(CPACK_PACKAGE_NAME pricelookup)
set(CPACK_PACKAGE_VENDOR "The price lookup developers")
set(CPACK_PACKAGE_CONTACT "The price lookup developers <developers@pricelookup.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The Debian revision names the release the packages are made on (packaging/).
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PRICELOOKUP_DEBIAN_REVISION})
set(CPACK_GENERATOR DEB)
# The installs run with the prefix /usr under a staging DESTDIR, so that what they
# decide by the prefix (the entry's Exec, the unit's place) is what a /usr install gets.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program catalogue)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME pricelookup)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
# The X platform plugin is a package of its own; the web engine's process and
# resources come with its runtime library, which shlibdeps names. The window's texts
# are Chinese, so a font that has the characters, and Qt's own Chinese texts. libcurl and
# libproxy are loaded by the first fetch, not linked, so shlibdeps cannot see them
# (libcurl4t64 on Debian 13).
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS
  "qt6-qpa-plugins, fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei, qt6-translations-l10n, libcurl4t64 | libcurl4 (>= 7.85), libproxy1v5")
# The catalogue the program searches by default; a Wayland session's own platform;
# with libproxy 0.4 (Debian 12) its reader of GNOME's proxy settings, a package of its
# own without which the search never sees them (libproxy 0.5 reads them itself).
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "pricelookup-catalogue, qt6-wayland")
find_package(PkgConfig REQUIRED)
pkg_check_modules(packaged_libproxy QUIET libproxy-1.0)
if(packaged_libproxy_FOUND AND packaged_libproxy_VERSION VERSION_LESS 0.5)
  string(APPEND CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS ", libproxy1-plugin-gsettings")
endif()
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION
"look up the market prices of electronic products
A desktop program with Simplified Chinese texts that looks up the current
market prices of electronic products. Type a product name; the program asks
an online product catalogue for its search results and lists every product
found with its name, specification, price, quote date and picture address.
Page through the results; a click on a row shows the product's picture and
puts the product name on the clipboard.

Install pricelookup-catalogue as well for a catalogue on this machine.")

set(CPACK_DEBIAN_CATALOGUE_PACKAGE_NAME pricelookup-catalogue)
set(CPACK_DEBIAN_CATALOGUE_PACKAGE_SECTION net)
set(CPACK_COMPONENT_CATALOGUE_DESCRIPTION
"sample product catalogue for the price lookup program
An HTTP server with search-result pages and picture cards of a few hundred
made-up televisions, refrigerators, phones and other electronic products,
so that the price lookup program finds results on any machine without a
network.

The package runs it as a systemd service on the address the program
searches (${CATALOGUE_HOST}), for every user, from boot on.")
set(CPACK_DEBIAN_CATALOGUE_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/postinst
  ${PROJECT_SOURCE_DIR}/packaging/prerm
  ${PROJECT_SOURCE_DIR}/packaging/postrm)
include(CPack)
