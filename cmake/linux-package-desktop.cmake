# Run by CPack on the laid-out folder before it is packed: the desktop file with its folder left as
# @QUILLAVEN_DIR@, which the README's lines fill in where the download was unpacked.
configure_file(${CPACK_QUILLAVEN_DESKTOP_TEMPLATE}
  ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/quillaven/quillaven.desktop COPYONLY)
