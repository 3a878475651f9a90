// Fuzzing of the picture reader: arbitrary bytes as a BMP file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plataforma/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  plataforma::Figura figura;
  std::string motivo;
  if (plataforma::LerBmp(dados, tamanho, figura, motivo) &&
      (figura.largura < 1 || figura.altura < 1 ||
       uint64_t(figura.largura) * uint64_t(figura.altura) > plataforma::kMaxPixelsFigura ||
       figura.pixels.size() != size_t(figura.largura) * size_t(figura.altura)))
    std::abort();
  return 0;
}
