// One phoneme line of the synthesizer's input:
//   phoneme duration [position pitch]...
// with the duration in milliseconds, each position a percentage of the
// phoneme's duration and each pitch in Hz; ";" starts a comment that runs to
// the end of the line, and a line whose first word is "#" asks for a flush.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mbrola {

inline constexpr size_t kMaxLinha = 1024;     // bytes of one line, its end excluded
inline constexpr double kMaxDuracao = 20000;  // ms
inline constexpr double kMinAltura = 40, kMaxAltura = 1000;  // Hz
inline constexpr size_t kMaxPontos = 32;      // pitch points of one line

struct Ponto {
  double posicao;  // 0 to 100
  double altura;   // Hz
};

struct Linha {
  enum class Tipo { Vazia, Fonema, Descarga, Erro } tipo = Tipo::Vazia;
  std::string fonema;
  double duracao = 0;
  std::vector<Ponto> pontos;
  std::string erro;  // what is wrong with the line, for Tipo::Erro
};

// The line without its end (CR and LF are taken as blanks). Numbers are
// digits with an optional fraction; a duration outside 0..20000 ms, a
// position outside 0..100 or before the previous one, a pitch outside
// 40..1000 Hz, a position without its pitch, more than 32 points or a line
// longer than kMaxLinha are errors. The phoneme name is not checked here.
Linha LerLinha(std::string_view texto);

}  // namespace mbrola
