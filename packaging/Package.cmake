# The Debian package (make package): CPack's DEB generator, dependencies from the shared
# libraries the programs link (dpkg-shlibdeps), the version of project().
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumetra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Veltrix)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chip acquisition at a course point of a running race")
set(CPACK_PACKAGE_CONTACT "Lumetra developers <lumetra@veltrix.invalid>")
# Installed with DESTDIR, so that install-time paths (the unit's ExecStart) are the final ones.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS systemd)
if(NOT LUMETRA_HOMEPAGE MATCHES "\\.invalid$")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${LUMETRA_HOMEPAGE})
endif()
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Lumetra connects to a timing box over TCP or a serial port, receives chip
detections, translates chips to bibs, drops repeated reads, journals every
accepted detection and forwards it to the race-management program. It exports
detections as files, uploads them by FTP and imports them back from box files.
.
The package holds the window (lumetra), the service lumetra-headless for a
course point without a screen, and two simulators for tests and training:
ts-connector-sim (a timing box) and korvan-sim (the race-management program).")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
