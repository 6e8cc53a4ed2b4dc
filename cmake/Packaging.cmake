# The Debian package: scripts/package builds it with CPack into build/package/.

set(JACOBI_MAINTAINER
    "The Método Jacobi developers <maintainers@users.noreply.c-seed-4c01000b.example>")

# /usr/share/doc/jacobi/copyright in the machine-readable format, its licence
# text taken from LICENSE (past the title and copyright lines) as one
# indented field, blank lines written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE JACOBI_LICENSE_TEXT)
string(REGEX REPLACE "^[^\n]*\n\n[^\n]*\n\n" "" JACOBI_LICENSE_TEXT "${JACOBI_LICENSE_TEXT}")
string(STRIP "${JACOBI_LICENSE_TEXT}" JACOBI_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" JACOBI_LICENSE_TEXT "${JACOBI_LICENSE_TEXT}")
string(REPLACE "\n" "\n " JACOBI_LICENSE_TEXT " ${JACOBI_LICENSE_TEXT}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
configure_file(packaging/copyright.in copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A native package's changelog; its newest entry must be this version.
file(STRINGS packaging/changelog ChangelogTop LIMIT_COUNT 1)
if(NOT ChangelogTop MATCHES "^jacobi \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}")
endif()
install_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jacobi)
set(CPACK_PACKAGE_VENDOR "The Método Jacobi developers")
set(CPACK_PACKAGE_CONTACT "${JACOBI_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "solve a linear system by Jacobi sweeps, with a transcript")
set(CPACK_PACKAGE_DESCRIPTION [=[
Método Jacobi solves a square linear system A·x = b of order up to 100 by
repeated sweeps over its rows, updating the solution in place. It asks for
the order, the matrix with its right-hand side, the largest number of
sweeps, the initial guess and the tolerance, and writes a transcript of
every answer, the solution and the number of sweeps.

Numbers are read and written with the locale's decimal separator, and every
printed number follows exact rounding rules, the same on every machine.

The package holds the Qt window (jacobi) and a terminal front end that reads
one answer per line (jacobi-console).]=])
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${JACOBI_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries come from the binaries; Qt's platform plugins, without which
# the window cannot open, are loaded at run time and must be named.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The transcript is set in Times New Roman; Liberation Serif has its metrics.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
