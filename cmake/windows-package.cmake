# The Windows program's download: `cmake --build BUILD --target package` makes
# quillaven-<version>-win64.zip (or -win32.zip for the 32-bit build), holding the program's folder
# quillaven/ as cmake --install lays it out: quillaven.exe and a README.txt for Windows users. The
# program makes its log\, jobs\ and temp\ folders and quillaven.cfg beside itself.
# Included by cmake/windows.cmake; the Linux build never reads it.

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(QUILLAVEN_PACKAGE_SYSTEM win64)
else()
  set(QUILLAVEN_PACKAGE_SYSTEM win32)
endif()

# Notepad on older Windows shows a text file whole only with CR LF line ends.
configure_file(${PROJECT_SOURCE_DIR}/docs/windows/README.txt.in
  ${PROJECT_BINARY_DIR}/package/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/package/README.txt DESTINATION quillaven)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quillaven)
set(CPACK_PACKAGE_VENDOR Quillaven)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME quillaven-${PROJECT_VERSION}-${QUILLAVEN_PACKAGE_SYSTEM})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
# The install already puts everything below quillaven/: that folder is the zip's only top entry.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
# Named before CPack's module, which leaves its source package's names in these variables.
set(QUILLAVEN_PACKAGE_FILE ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip)
include(CPack)
