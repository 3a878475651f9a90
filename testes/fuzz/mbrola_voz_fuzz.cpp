// Fuzzing of the synthesizer library's voice-file reader: arbitrary bytes as
// a voice file, and a voice that passed the checks spoken through every pair
// of its first phonemes, so a check that lets a bad offset through shows as
// an overrun.
#include <cstdint>
#include <string>
#include <vector>

#include "sintese.h"
#include "voz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  std::string erro;
  std::optional<mbrola::Voz> voz = mbrola::LerVoz(dados, tamanho, &erro);
  if (!voz) return 0;
  mbrola::Nomes(*voz, "a b", "_ pausa", &erro);
  mbrola::Sintese sintese(*voz);
  sintese.semErro = true;
  const size_t n = std::min<size_t>(voz->fonemas.size(), 4);
  for (size_t a = 0; a < n; ++a)
    for (size_t b = 0; b < n; ++b) {
      sintese.Acrescentar(a, 30, {{50, 90}}, &erro);
      sintese.Acrescentar(b, 20, {}, &erro);
    }
  sintese.Descarregar();
  std::vector<float> saida(4096);
  while (sintese.Tirar(saida.data(), saida.size()) > 0) {
  }
  return 0;
}
