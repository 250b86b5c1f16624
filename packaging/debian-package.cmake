# The Debian package that `make package` builds (cpack's DEB generator): the install rules of
# CMakeLists.txt, placed under /usr, so /usr/bin/korvane finds its manual in
# /usr/share/korvane/docs. The package lands in the build folder as korvane_<version>_<arch>.deb.
set(KORVANE_PACKAGE_MAINTAINER "Korvane maintainers <maintainers@korvane.invalid>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
# The build keeps its debug information; the installed program does not need it.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Korvane — MD ファイルビューワー")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A desktop reader that shows a folder of Markdown files as one continuous book.")
# Depends comes from the libraries the executable links (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The whole interface is Japanese; without a CJK font its labels are unreadable boxes. Documents
# use emoji (":rocket:" short codes too), which show as empty boxes without an emoji font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-noto-color-emoji, fonts-texgyre-math")

# The package's change log, compressed as Debian keeps it (no name or time stamp in the gzip
# header, so equal input gives an equal file).
set(KORVANE_CHANGELOG "${CMAKE_BINARY_DIR}/packaging/changelog")
configure_file("${CMAKE_CURRENT_LIST_DIR}/changelog.in" "${KORVANE_CHANGELOG}" @ONLY)
execute_process(COMMAND gzip -9 -n -f -k "${KORVANE_CHANGELOG}" COMMAND_ERROR_IS_FATAL ANY)
install(FILES "${KORVANE_CHANGELOG}.gz" DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The copyright file Debian requires of every package.
install(FILES "${CMAKE_CURRENT_LIST_DIR}/copyright" DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Checked when cpack runs, not when the project is configured, so building needs no dpkg-dev.
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/debian-package-checks.cmake")

include(CPack)
