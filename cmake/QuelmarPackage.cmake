# The Debian package: `cpack -G DEB` in a build folder makes quelmar_VERSION_ARCH.deb from what
# `cmake --install` puts in place, under /usr. Library dependencies come from dpkg-shlibdeps;
# the desktop entry, MIME type, thumbnailer and icons are registered by the dpkg triggers of
# desktop-file-utils, shared-mime-info and the icon cache, so the package needs no scripts of
# its own and removes cleanly.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quelmar)
set(CPACK_PACKAGE_VENDOR "The Quelmar developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for Flash movies (SWF files)")
set(CPACK_PACKAGE_DESCRIPTION "Quelmar plays Flash movies (SWF files) on the Linux desktop with\n\
its own movie engine. It opens movies from the file manager, by drag and drop, or from a web\n\
address, and gives the file manager thumbnails of movies. quelmar-render draws the frames of a\n\
movie as PNG pictures on the command line.")
set(CPACK_PACKAGE_CONTACT "The Quelmar developers <quelmar@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${QUELMAR_HOME_URL})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its window-system plugins at run time, which shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The fonts stand in for a movie's device fonts; the rest registers the desktop files.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-dejavu-core, fonts-liberation2, desktop-file-utils, shared-mime-info, hicolor-icon-theme")
include(CPack)

include(GNUInstallDirs)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quelmar)
