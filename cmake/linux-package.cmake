# The Linux program's download: `cmake --build BUILD --target package` makes
# quillaven-<version>-linux-<processor>.tar.gz, holding the program's folder quillaven/ as
# cmake --install lays it out (the executable, its libraries and the front end, the icon), with a
# README.txt for Linux users and a desktop file that the README's lines fill in with the folder the
# user unpacked it to. Included by the top-level CMakeLists.txt on Linux.

# The README names the desktop file's place-holder, which configure_file would otherwise fill in.
set(QUILLAVEN_DIR_PLACEHOLDER "@QUILLAVEN_DIR@")
configure_file(${PROJECT_SOURCE_DIR}/docs/linux/README.txt.in
  ${PROJECT_BINARY_DIR}/package/README.txt @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/README.txt DESTINATION quillaven)

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME quillaven)
set(CPACK_PACKAGE_VENDOR Quillaven)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME quillaven-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
# The install already puts everything below quillaven/: that folder is the tarball's only entry.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
# The install names the folder it was installed to in the desktop file; where the download is
# unpacked is not known, so the package holds the desktop file with its place left to fill in.
set(CPACK_QUILLAVEN_DESKTOP_TEMPLATE ${PROJECT_SOURCE_DIR}/ui/qt/quillaven.desktop.in)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/linux-package-desktop.cmake)
include(CPack)
