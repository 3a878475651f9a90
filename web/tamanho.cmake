# Writes the byte count of PACOTE into PACOTE's name with ".tamanho" for ".data".
file(SIZE ${PACOTE} bytes)
string(REGEX REPLACE "\\.data$" ".tamanho" destino ${PACOTE})
file(WRITE ${destino} "${bytes}\n")
