# Copies what the game reads from a native build's data (ORIGEM) to DESTINO,
# with the browser's TALVEN.INI, and marks it done in DESTINO.pronto.
file(REMOVE_RECURSE ${DESTINO})
file(MAKE_DIRECTORY ${DESTINO})
file(COPY ${ORIGEM}/TALVEN.REG ${ORIGEM}/mirtalan.pal ${ORIGEM}/acentos.pal
          ${ORIGEM}/jogo ${ORIGEM}/letras ${ORIGEM}/difones ${ORIGEM}/motor
     DESTINATION ${DESTINO})
file(READ ${ORIGEM}/TALVEN.INI ini)
string(REPLACE "\nACENTOS=N" "\nACENTOS=S" ini "${ini}")
if(NOT ini MATCHES "\nACENTOS=S")
  message(FATAL_ERROR "${ORIGEM}/TALVEN.INI has no ACENTOS=N to turn on")
endif()
file(WRITE ${DESTINO}/TALVEN.INI
  "; The browser's configuration: the game's own, with accented words allowed.\n"
  "; The page's link changes some keys (see the README).\n${ini}")
file(TOUCH ${DESTINO}.pronto)
