// Stress from accents and endings. The rightmost accented vowel carries the
// stress. Otherwise a scan from the end decides: a final s is passed over;
// a word ending in a, e or o (or am, em) is stressed on the syllable before
// the last, a word ending in i, u or a consonant on its last vowel; a u
// after g or q is silent, and a diphthong takes the stress on its first vowel.
#include "tradutor/engine/uttsTonica.h"

#include <string>

#include "tradutor/engine/arquivo.h"

namespace engine {
namespace {

bool EhAcentuada(unsigned char c) {
  switch (c) {
    case 0xE0: case 0xE1: case 0xE2: case 0xE3:  // à á â ã
    case 0xE9: case 0xEA:                        // é ê
    case 0xED:                                   // í
    case 0xF3: case 0xF4: case 0xF5:             // ó ô õ
    case 0xFA:                                   // ú
      return true;
    default:
      return false;
  }
}

bool EhVogalSimples(unsigned char c) {
  switch (c) {
    case 'a': case 'e': case 'i': case 'o': case 'u': case 'w': case 'y':
    case 0xFC:  // ü
      return true;
    default:
      return false;
  }
}

bool EhAEO(unsigned char c) { return c == 'a' || c == 'e' || c == 'o'; }
bool EhGQ(unsigned char c) { return c == 'g' || c == 'q'; }

// The scan over an unaccented word, from its last letter to its first.
int PorTerminacao(const std::string& w) {
  int r = 0, estado = 0;
  for (int p = static_cast<int>(w.size()); p >= 1; --p) {
    const auto c = static_cast<unsigned char>(w[static_cast<size_t>(p - 1)]);
    switch (estado) {
      case 0:
        if (EhAEO(c)) { r = p; estado = 1; }
        else if (c == 'u') { r = p; estado = 10; }
        else if (c == 'i') { r = p; estado = 20; }
        else if (c == 'm') estado = 40;
        else if (c != 's') estado = 30;
        break;
      case 1:
        if (c == 'u') estado = 4;
        else if (EhVogalSimples(c)) return p;
        else estado = 2;
        break;
      case 2:
        if (EhAEO(c)) return p;
        if (c == 'i' || c == 'u') { r = p; estado = 3; }
        break;
      case 3:
        if (EhAEO(c)) return p;
        if (c != 'u') return r;
        estado = 5;
        break;
      case 4:
        if (!EhGQ(c)) return p + 1;
        r = p + 2;
        estado = 2;
        break;
      case 5:
        return EhGQ(c) ? p + 2 : p + 1;
      case 10:
        return (EhAEO(c) || c == 'i') ? p : r;
      case 20:
        if (EhAEO(c)) r = p;
        else if (c == 'u') estado = 21;
        else return r;
        break;
      case 21:
        return EhGQ(c) ? p + 2 : p + 1;
      case 30:
        if (EhVogalSimples(c)) return p;
        break;
      case 40:
        if (c == 'i' || c == 'o' || c == 'u') return p;
        if (c == 'a' || c == 'e') { r = p; estado = 1; }
        else estado = 0;
        break;
    }
  }
  return r;
}

}  // namespace

int FindStressedVowel(std::string_view palavra) {
  std::string w(palavra);
  for (char& c : w) c = static_cast<char>(Minuscula(static_cast<unsigned char>(c)));
  bool temVogal = false;
  for (size_t i = w.size(); i-- > 0;) {
    const auto c = static_cast<unsigned char>(w[i]);
    if (EhAcentuada(c)) return static_cast<int>(i + 1);
    temVogal = temVogal || EhVogalSimples(c);
  }
  return temVogal ? PorTerminacao(w) : 0;
}

}  // namespace engine
