# SPDX-License-Identifier: GPL-2.0-or-later
# keldrav as installed: the icon theme's PNG files, drawn by the icon code the window uses; the
# man page, compressed as installed manuals are; make install and make deb (CPack).
set(ICON_SIZES 16 32 48 64 128 256)
set(ICON_DIR ${PROJECT_BINARY_DIR}/icons)
set(ICON_FILES)
foreach(size ${ICON_SIZES})
  list(APPEND ICON_FILES ${ICON_DIR}/${size}x${size}/apps/keldrav.png)
endforeach()
add_executable(make_icon tools/make_icon.cpp)
target_link_libraries(make_icon PRIVATE keldrav_host)
target_include_directories(make_icon PRIVATE src)
add_custom_command(
  OUTPUT ${ICON_FILES}
  COMMAND make_icon ${ICON_DIR} ${ICON_SIZES}
  DEPENDS make_icon
  COMMENT "Drawing the icons")
# The README's pictures at 4:3 as PrtSc saves them (make doc-pictures).
add_executable(enlarge_picture EXCLUDE_FROM_ALL tools/enlarge_picture.cpp)
target_link_libraries(enlarge_picture PRIVATE keldrav_host)
target_include_directories(enlarge_picture PRIVATE src)
configure_file(data/keldrav.1.in ${PROJECT_BINARY_DIR}/keldrav.1 @ONLY)
set(MAN_PAGE ${PROJECT_BINARY_DIR}/keldrav.1.gz)
add_custom_command(
  OUTPUT ${MAN_PAGE}
  COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/keldrav.1 > ${MAN_PAGE}
  DEPENDS ${PROJECT_BINARY_DIR}/keldrav.1
  COMMENT "Compressing the man page")

# The package's maintainer is whoever builds it, found as Debian's own tools find them: DEBEMAIL
# (with DEBFULLNAME), else the checkout's git identity. make deb MAINTAINER="Name <address>"
# sets it; with no address known the field carries the project's name alone.
set(KELDRAV_MAINTAINER "" CACHE STRING "The Debian package's maintainer, Name <address>")
set(maintainer "${KELDRAV_MAINTAINER}")
if(NOT maintainer AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  if("$ENV{DEBEMAIL}" MATCHES "<")
    set(maintainer "$ENV{DEBEMAIL}")
  elseif(NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    set(maintainer "The keldrav developers <$ENV{DEBEMAIL}>")
  endif()
endif()
if(NOT maintainer)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} config user.name WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} config user.email WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_email OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(git_name AND git_email)
      set(maintainer "${git_name} <${git_email}>")
    endif()
  endif()
endif()
if(NOT maintainer)
  set(maintainer "The keldrav developers")
  message(STATUS "The package's maintainer has no address: make deb MAINTAINER=\"Name <address>\"")
endif()

# The package's own documents: the copyright, the changelog (compressed, as a native package's
# is), and the example key scripts and signal the manual's examples use.
set(KELDRAV_MAINTAINER_FIELD "${maintainer}")
configure_file(data/package/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
set(CHANGELOG ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${CHANGELOG}
  COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/changelog > ${CHANGELOG}
  DEPENDS ${PROJECT_BINARY_DIR}/changelog
  COMMENT "Compressing the changelog")
# keldrav-signal's manual, made as keldrav's is.
configure_file(data/keldrav-signal.1.in ${PROJECT_BINARY_DIR}/keldrav-signal.1 @ONLY)
set(SIGNAL_MAN_PAGE ${PROJECT_BINARY_DIR}/keldrav-signal.1.gz)
add_custom_command(
  OUTPUT ${SIGNAL_MAN_PAGE}
  COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/keldrav-signal.1 > ${SIGNAL_MAN_PAGE}
  DEPENDS ${PROJECT_BINARY_DIR}/keldrav-signal.1
  COMMENT "Compressing keldrav-signal's man page")
add_custom_target(keldrav_icons ALL DEPENDS ${ICON_FILES} ${MAN_PAGE} ${SIGNAL_MAN_PAGE} ${CHANGELOG})

# make install and make deb: the program, its manual, its desktop entry, icons, AppStream
# metadata, the signal files' MIME type and bash completion. Installing builds nothing (make builds keldrav and the icons
# first), so a package never waits for the tests to build.
include(GNUInstallDirs)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(APP_ID org.keldrav.keldrav)
install(TARGETS keldrav RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS keldrav_desktop LIBRARY DESTINATION ${KELDRAV_DESKTOP_MODULE_DIR})
install(FILES ${MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/${APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/${APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${APP_ID}.xml)
# Installed in place (make install), the MIME database is made again so that the desktop knows
# the signal files at once; a package's installation (Debian's trigger) does that itself.
install(CODE "
  find_program(UPDATE_MIME_DATABASE update-mime-database)
  if(UPDATE_MIME_DATABASE AND \"\$ENV{DESTDIR}\" STREQUAL \"\")
    execute_process(COMMAND \${UPDATE_MIME_DATABASE}
                    \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/mime\")
  endif()")
install(DIRECTORY ${ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES data/keldrav.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME keldrav)
install(FILES data/package/copyright ${CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(TARGETS keldrav-signal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${SIGNAL_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/keldrav-signal.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME keldrav-signal)
install(FILES docs/signal-files.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/sine.keys docs/stop.keys docs/SINE.TXT DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_PACKAGE_NAME keldrav)
set(CPACK_PACKAGE_VENDOR keldrav)
set(CPACK_PACKAGE_CONTACT "${maintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "signal generator: draw a waveform, play it out of the parallel port")
# The package's long description, in lines of a Debian control file's width.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "keldrav is the signal generator of 1993 rebuilt for Linux. A waveform is drawn"
  "with the numeric keypad on a CGA graphics screen and played one byte per sample"
  "out of the parallel port into a digital-to-analogue converter, or on the sound"
  "card. Signals are saved to and loaded from small text files.")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
