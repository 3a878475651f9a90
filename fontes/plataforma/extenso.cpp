// Numbers in words: groups of three digits joined by "e" where Portuguese
// joins them.
#include "plataforma/extenso.h"

namespace plataforma {

// h, t and u are the hundreds, tens and units digits. "cem" is only exactly 100, and teens take
// one word from dezADezenove, so 215 is centenas[2], " e ", dezADezenove[5].
std::string PalavrasDaCentena(int h, int t, int u, const PalavrasDeNumeros& palavras) {
  if (h == 0 && t == 0 && u == 0) return {};
  if (h == 1 && t == 0 && u == 0) return "cem";
  std::string r;
  if (h != 0) {
    r += palavras.centenas[h];
    if (t == 0 && u == 0) return r;
    r += " e ";
  }
  if (t == 1) return r += palavras.dezADezenove[u];
  if (t != 0) {
    r += palavras.dezenas[t];
    if (u == 0) return r;
    r += " e ";
  }
  if (u != 0) r += palavras.unidades[u];
  return r;
}

std::string NumeroPorExtenso(uint64_t valor, const PalavrasDeNumeros& palavras) {
  if (valor == 0) return "zero";
  // Zero-padded and cut to its last 15 digits: five groups of three, with group 0 the highest.
  std::string digitos = std::string(14, '0') + std::to_string(valor);
  digitos = digitos.substr(digitos.size() - 15);
  std::array<std::string, 5> grupos;
  int ultimo = -1;
  for (int g = 0; g < 5; ++g) {
    const int h = digitos[3 * g] - '0', t = digitos[3 * g + 1] - '0', u = digitos[3 * g + 2] - '0';
    grupos[g] = PalavrasDaCentena(h, t, u, palavras);
    if (g < 4 && (h || t || u)) {
      grupos[g] += ' ';
      // Groups 0 to 3 take their name, singular when the group is exactly 1; group 4, the units,
      // takes none.
      grupos[g] += h == 0 && t == 0 && u == 1 ? palavras.grupoSingular[g] : palavras.grupoPlural[g];
    }
    if (!grupos[g].empty()) ultimo = g;
  }
  std::string r;
  for (int g = 0; g <= ultimo; ++g) {
    if (grupos[g].empty()) continue;
    // The "e " goes only before the last group that is not empty.
    if (g == ultimo && !r.empty()) r += "e ";
    r += grupos[g];
  }
  // "um mil" is said "mil"; "um milhão" keeps its "um".
  if (r.starts_with("um mil") && !r.starts_with("um milh")) r.erase(0, 3);
  return r;
}

}  // namespace plataforma
