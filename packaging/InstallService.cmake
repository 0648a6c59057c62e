# Runs at install time, so that the unit names the program where this install puts it
# (cmake --install --prefix, DESTDIR and the package all give the right path).
# Set by the caller: LUMETRA_PACKAGING_DIR, LUMETRA_STAGING_DIR, LUMETRA_BINDIR_NAME.
set(prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix STREQUAL "/usr")
  set(sysconfdir "/etc")
else()
  set(sysconfdir "${prefix}/etc")
endif()
set(LUMETRA_BINDIR "${prefix}/${LUMETRA_BINDIR_NAME}")
set(LUMETRA_SYSCONFDIR "${sysconfdir}")
configure_file("${LUMETRA_PACKAGING_DIR}/systemd/lumetra-headless.service.in"
               "${LUMETRA_STAGING_DIR}/lumetra-headless.service" @ONLY)
file(INSTALL "${LUMETRA_STAGING_DIR}/lumetra-headless.service"
     DESTINATION "${prefix}/lib/systemd/system")
file(INSTALL "${LUMETRA_PACKAGING_DIR}/systemd/lumetra.default" DESTINATION "${sysconfdir}/default"
     RENAME lumetra)
