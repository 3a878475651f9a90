// A voice of the synthesizer library, read from its file and checked whole
// before anything is taken from it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mbrola {

struct DifoneLido {
  uint32_t amostra = 0, amostras = 0;  // into Voz::amostras
  uint32_t marca = 0, marcas = 0;      // into Voz::marcas / Voz::vozeadas
  uint32_t inicio = 0, meio = 0, fim = 0;
};

struct Voz {
  std::vector<std::string> fonemas;
  std::vector<bool> fonemaVozeado;
  // Diphone of phonemes (a, b) at a * fonemas.size() + b; -1 where the voice
  // has none.
  std::vector<int32_t> tabela;
  std::vector<DifoneLido> difones;
  std::vector<uint32_t> marcas;
  std::vector<uint8_t> vozeadas;
  std::vector<float> amostras;  // full scale 32768
  uint32_t altura = 0;
  uint32_t maiorPeriodo = 0;  // largest distance between two marks
  std::string info;

  const DifoneLido* Difone(size_t a, size_t b) const {
    int32_t i = tabela[a * fonemas.size() + b];
    return i < 0 ? nullptr : &difones[size_t(i)];
  }
};

// The voice held in `bytes`, or nothing with the reason in *erro when the
// bytes are not a whole, consistent voice file of a version we read.
std::optional<Voz> LerVoz(const uint8_t* bytes, size_t tamanho, std::string* erro);

// The names the input may use for the voice's phonemes, after the rename
// list ("old new" pairs: the phoneme is called new, no longer old) and the
// clone list ("old new" pairs: new is one more name for old), both
// separated by blanks. Nothing, with the reason in *erro, when a list has
// an odd count, names a phoneme that is not there, or makes two phonemes
// share a name.
std::optional<std::map<std::string, size_t, std::less<>>> Nomes(const Voz& voz, std::string_view renomear,
                                                                std::string_view clonar, std::string* erro);

}  // namespace mbrola
