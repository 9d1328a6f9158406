# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): a Debian package only from a build fit for one.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_KORVANE_UNFIT)
  message(FATAL_ERROR "${CPACK_KORVANE_UNFIT}")
endif()
