// Loading the engine's letter-to-sound rules.
#include "tradutor/engine/uttsInic.h"

#include "tradutor/engine/arquivo.h"

namespace engine {

TRegra UttsInic::ParseRuleLine(std::string_view linha) {
  TRegra r;
  // Each part runs up to its closing mark; a missing mark leaves the parts
  // after it empty. Nothing is trimmed: a blank is a character of its part.
  const size_t abre = linha.find('(');
  r.left = linha.substr(0, abre);
  if (abre == std::string_view::npos) return r;
  const size_t fecha = linha.find(')', abre + 1);
  r.match = linha.substr(abre + 1, fecha == std::string_view::npos ? std::string_view::npos : fecha - abre - 1);
  if (fecha == std::string_view::npos) return r;
  const size_t igual = linha.find('=', fecha + 1);
  r.right = linha.substr(fecha + 1, igual == std::string_view::npos ? std::string_view::npos : igual - fecha - 1);
  if (igual == std::string_view::npos) return r;
  const size_t barra = linha.find('|', igual + 1);
  r.output = linha.substr(igual + 1, barra == std::string_view::npos ? std::string_view::npos : barra - igual - 1);
  return r;
}

bool UttsInic::LoadRules(std::string_view arquivo) {
  FreeRules();
  return LerLinhas(arquivo, kMaxLinha, [this](std::string_view linha) {
    if (!linha.empty() && linha[0] == ';') return true;
    TRegra r = ParseRuleLine(linha);
    // A rule must consume a letter, and only the codes 32 to 255 have a
    // chain: other lines (an empty one among them) are left out.
    if (r.match.empty()) return true;
    const auto chave = static_cast<unsigned char>(r.match[0]);
    if (chave < kPrimeiraChave) return true;
    cadeias_[chave - kPrimeiraChave].push_back(r);
    return true;
  });
}

void UttsInic::FreeRules() {
  for (auto& c : cadeias_) {
    c.clear();
    c.shrink_to_fit();
  }
}

}  // namespace engine
