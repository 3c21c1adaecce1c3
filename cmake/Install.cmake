# Installed layout: the program folder <prefix>/lib/zerone holds zerone and its language files together
# (the program finds its languages beside itself); <prefix>/bin/zerone is a link to it.
set(ZERONE_PROGRAM_DIR lib/zerone)
install(TARGETS zerone RUNTIME DESTINATION ${ZERONE_PROGRAM_DIR})
install(FILES ${ZERONE_LANGUAGE_FILES} DESTINATION ${ZERONE_PROGRAM_DIR})
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(CREATE_LINK ../${ZERONE_PROGRAM_DIR}/zerone \"\${bin}/zerone\" SYMBOLIC)
  message(STATUS \"Installing: \${bin}/zerone -> ../${ZERONE_PROGRAM_DIR}/zerone\")
")

set(ZERONE_APP_ID org.example.Zerone)
install(FILES data/${ZERONE_APP_ID}.desktop DESTINATION share/applications)
install(FILES data/${ZERONE_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES data/icons/${ZERONE_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES data/icons/zerone-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME ${ZERONE_APP_ID}.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zerone)
set(CPACK_PACKAGE_VENDOR "The Zerone developers")
set(CPACK_PACKAGE_CONTACT "The Zerone developers <zerone@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write text as binary code and read binary code back into text")
set(CPACK_PACKAGE_DESCRIPTION "Zerone writes every character of a text as eight binary digits, most
significant first, and reads such digits back into text, exactly, byte for byte, and fast with large
pastes. Its interface comes in seven languages.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The X11 platform plugin is loaded at run time, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Fonts for the text areas in every script the character sets hold: Latin, Cyrillic, Greek, Hebrew and
# Arabic come with DejaVu, Thai with TlwgMono.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-dejavu-core, fonts-tlwg-mono")
include(CPack)
