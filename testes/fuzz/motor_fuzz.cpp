// libFuzzer target for the phonetic engine's text stages: the five language
// file loaders, then preprocessing, tokens, transcription and the timed
// lines of a text, under AddressSanitizer.
//
// Input: five little-endian 16-bit lengths, then that many bytes of rules,
// exceptions, abbreviations, prosody and diphone list files; the rest is the
// text to speak.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tradutor/engine/tts.h"

namespace {

std::string Escrever(const char* nome, std::string_view conteudo) {
  static const std::string pasta = [] {
    std::string p = "/tmp/motor_fuzz_" + std::to_string(::getpid());
    if (std::system(("mkdir -p " + p).c_str()) != 0) std::abort();
    return p;
  }();
  const std::string caminho = pasta + "/" + nome;
  std::FILE* f = std::fopen(caminho.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(conteudo.data(), 1, conteudo.size(), f);
  std::fclose(f);
  return caminho;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kPartes = 5;
  if (size < 2 * kPartes) return 0;
  std::string_view resto(reinterpret_cast<const char*>(data + 2 * kPartes), size - 2 * kPartes);
  std::string_view partes[kPartes];
  for (size_t i = 0; i < kPartes; ++i) {
    partes[i] = resto.substr(0, data[2 * i] | (static_cast<size_t>(data[2 * i + 1]) << 8));
    resto.remove_prefix(partes[i].size());
  }
  // One engine for the whole run, so that loading over an earlier load is
  // exercised too.
  static engine::Tts motor(nullptr, [](std::string_view) {});
  const engine::ArquivosDoMotor arquivos{Escrever("r.nrl", partes[0]), Escrever("r.exc", partes[1]),
                                         Escrever("r.abr", partes[2]), Escrever("r.pro", partes[3]),
                                         Escrever("r.dfn", partes[4])};
  if (motor.CarregarLinguagem(arquivos)) motor.PrepararFala(resto, 0.8, 1.0);
  return 0;
}
