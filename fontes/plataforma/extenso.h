// Whole numbers written out in Portuguese words, by groups of three digits.
// The words come from the caller: the recorded number words are spelled
// without accents, the phonetic engine's with them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace plataforma {

struct PalavrasDeNumeros {
  using Dez = std::array<std::string_view, 10>;
  Dez unidades;      // [0] is never written
  Dez dezADezenove;
  Dez dezenas;       // [0] and [1] are never written
  Dez centenas;      // [1] is "cento"; 100 alone is "cem"
  // The names of the groups from the left (trillions to thousands), each
  // with its trailing blank.
  std::array<std::string_view, 4> grupoSingular, grupoPlural;
};

// The words of h hundreds, t tens and u units, without a group's name; ""
// for 0.
std::string PalavrasDaCentena(int h, int t, int u, const PalavrasDeNumeros& palavras);

// The value's last 15 decimal digits in words separated by blanks, possibly
// with a trailing blank ("mil "); "zero" for 0.
std::string NumeroPorExtenso(uint64_t valor, const PalavrasDeNumeros& palavras);

}  // namespace plataforma
