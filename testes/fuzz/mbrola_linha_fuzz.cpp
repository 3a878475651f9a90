// Fuzzing of the synthesizer library's line input: arbitrary bytes as the
// text of write_MBR on a small voice, read back, flushed and read again; the
// bytes also go to the line parser alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formato.h"
#include "linha.h"
#include "mbrola.h"

namespace {

// Three phonemes with every diphone but a-a, periodic and noisy.
std::string VozPequena() {
  namespace fmt = mbrola::formato;
  fmt::Voz v;
  v.fonemas = {{"_", false}, {"a", true}, {"s", false}};
  v.altura = 100;
  for (uint16_t a = 0; a < 3; ++a)
    for (uint16_t b = 0; b < 3; ++b) {
      if (a == 1 && b == 1) continue;
      fmt::Difone d{a, b, {}, {}, 320, 720, 1120};
      for (uint32_t i = 0; i < 1440; ++i) d.amostras.push_back(int16_t((i * 7919u) % 4000) - 2000);
      for (uint32_t i = 0; i < 1440; i += 160) d.marcas.push_back({i, a == 1 || b == 1});
      v.difones.push_back(d);
    }
  return fmt::Escrever(v);
}

struct Ambiente {
  Ambiente() {
    char modelo[] = "/tmp/mbrola_fuzz-XXXXXX";
    caminho = std::string(mkdtemp(modelo)) + "/voz";
    const std::string bytes = VozPequena();
    std::FILE* f = std::fopen(caminho.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (init_MBR(caminho.data()) != 0) std::abort();
  }
  std::string caminho;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  static Ambiente ambiente;
  if (tamanho == 0) return 0;
  // The first byte picks the modes, so both missing-diphone modes and
  // another output rate are fuzzed too.
  setNoError_MBR(dados[0] & 1);
  setFreq_MBR(dados[0] & 2 ? 11025 : 16000);
  const std::string texto(reinterpret_cast<const char*>(dados + 1), tamanho - 1);
  mbrola::LerLinha(texto);
  std::string escrito = texto.substr(0, texto.find('\0'));
  write_MBR(escrito.data());
  short buffer[1024];
  uint8_t bytes[2048];  // room for 1024 samples of any type
  while (read_MBR(buffer, 1024) > 0) {
  }
  flush_MBR();
  while (readtype_MBR(bytes, 1024, dados[0] >> 2 & 3) > 0) {
  }
  reset_MBR();
  return 0;
}
