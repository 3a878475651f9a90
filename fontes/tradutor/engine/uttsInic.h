// The letter-to-sound rule table of the engine: one chain of rules per
// initial letter, in file order, read from a rules file of lines
// LEFT(MATCH)RIGHT=OUTPUT|comment.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "plataforma/limitada.h"

namespace engine {

using plataforma::Limitada;

struct TRegra {
  Limitada<5> left;     // read from its last character to its first
  Limitada<5> match;    // the letters consumed; the first one is the key
  Limitada<5> right;    // read from its first character to its last
  Limitada<20> output;  // phonemes separated by "&"; empty makes the letters silent
};

class UttsInic {
 public:
  static constexpr int kPrimeiraChave = 32;  // chains for the codes 32 to 255
  static constexpr size_t kChaves = 224;

  // Empties the chains and reads the file; lines that begin with ";" are
  // comments. False when the file cannot be opened.
  bool LoadRules(std::string_view arquivo);
  static TRegra ParseRuleLine(std::string_view linha);
  void FreeRules();

  // The rules whose key is the byte c, in the order they are tried.
  const std::vector<TRegra>& Cadeia(unsigned char c) const { return cadeias_[c - kPrimeiraChave]; }

 private:
  std::array<std::vector<TRegra>, kChaves> cadeias_;
};

}  // namespace engine
