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

install(FILES data/zerone.1 DESTINATION share/man/man1)
