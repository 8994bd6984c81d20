# Where an installation puts the program's files. The programs find them relative to their own
# folder (src/platform/ProgramFiles), so the folders are given to them as paths from the
# program's folder, never as absolute paths.
include(GNUInstallDirs)
set(TRELLION_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
# The Debian multiarch library folder where the architecture is known.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(TRELLION_INSTALL_PLUGINDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/trellion)
else()
  set(TRELLION_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/trellion)
endif()
set(TRELLION_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/trellion)

if(WIN32)
  # Everything beside the program.
  set(TRELLION_PLUGIN_DIR_FROM_BIN "")
  set(TRELLION_DATA_DIR_FROM_BIN "")
else()
  file(RELATIVE_PATH TRELLION_PLUGIN_DIR_FROM_BIN /prefix/${TRELLION_INSTALL_BINDIR} /prefix/${TRELLION_INSTALL_PLUGINDIR})
  file(RELATIVE_PATH TRELLION_DATA_DIR_FROM_BIN /prefix/${TRELLION_INSTALL_BINDIR} /prefix/${TRELLION_INSTALL_DATADIR})
endif()
