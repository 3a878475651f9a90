// The phoneme-line parser: blanks split the words, every number is read by
// hand with a bounded count of digits, so no input can overflow it.
#include "linha.h"

namespace mbrola {

namespace {

bool EhBranco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Splits on runs of blanks, so leading, trailing and repeated blanks give no empty words. For
// example, "  a  80 " gives the two views "a" and "80". The views point into the caller's text, so
// that text must outlive the vector.
std::vector<std::string_view> Palavras(std::string_view texto) {
  std::vector<std::string_view> r;
  size_t p = 0;
  while (p < texto.size()) {
    while (p < texto.size() && EhBranco(texto[p])) ++p;
    size_t q = p;
    while (q < texto.size() && !EhBranco(texto[q])) ++q;
    if (q > p) r.push_back(texto.substr(p, q - p));
    p = q;
  }
  return r;
}

// Digits with an optional fraction ("80", "12.5"); at most 9 digits before
// the point and 6 after. False for anything else (signs included).
bool Numero(std::string_view s, double& valor) {
  size_t i = 0;
  double v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
  // An empty integer part fails, so both "" and ".5" are refused. More than nine digits before the
  // point also fail.
  if (i == 0 || i > 9) return false;
  if (i < s.size() && s[i] == '.') {
    size_t k = ++i;
    double escala = 0.1;
    // Each fraction digit weighs a tenth of the one before it: "12.5" gives 12 + 5 × 0.1 = 12.5.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, escala /= 10) v += (s[i] - '0') * escala;
    // A point with no digits after it ("12.") fails, and so do seven or more fraction digits.
    if (i == k || i - k > 6) return false;
  }
  // Any leftover character, such as a sign or an exponent, makes the whole word fail.
  if (i != s.size()) return false;
  valor = v;
  return true;
}

Linha Erro(std::string motivo) {
  Linha l;
  l.tipo = Linha::Tipo::Erro;
  l.erro = std::move(motivo);
  return l;
}

}  // namespace

Linha LerLinha(std::string_view texto) {
  if (texto.size() > kMaxLinha) return Erro("linha longa demais");
  // Everything from the first ';' on is dropped. Without one, find gives npos and substr keeps the
  // whole text.
  const std::vector<std::string_view> palavras = Palavras(texto.substr(0, texto.find(';')));
  Linha l;
  if (palavras.empty()) return l;
  if (palavras[0] == "#") {
    if (palavras.size() > 1) return Erro("texto depois de #");
    l.tipo = Linha::Tipo::Descarga;
    return l;
  }
  if (palavras.size() < 2) return Erro("fonema sem duracao: " + std::string(palavras[0]));
  // After the phoneme and its duration, the words must come in pairs. "a 80 50" has three words,
  // so its position has no pitch.
  if (palavras.size() % 2) return Erro("posicao sem altura");
  // 68 words make (68 − 2) / 2 = 33 points, one more than allowed.
  if ((palavras.size() - 2) / 2 > kMaxPontos) return Erro("pontos de altura demais");
  l.fonema = palavras[0];
  if (!Numero(palavras[1], l.duracao) || l.duracao > kMaxDuracao)
    return Erro("duracao invalida: " + std::string(palavras[1]));
  // Starts at 0, so the first position only has to be non-negative. Equal positions pass, because
  // only a strictly smaller one is refused.
  double anterior = 0;
  for (size_t i = 2; i < palavras.size(); i += 2) {
    Ponto p;
    if (!Numero(palavras[i], p.posicao) || p.posicao > 100) return Erro("posicao invalida: " + std::string(palavras[i]));
    if (p.posicao < anterior) return Erro("posicoes fora de ordem");
    if (!Numero(palavras[i + 1], p.altura) || p.altura < kMinAltura || p.altura > kMaxAltura)
      return Erro("altura invalida: " + std::string(palavras[i + 1]));
    anterior = p.posicao;
    l.pontos.push_back(p);
  }
  l.tipo = Linha::Tipo::Fonema;
  return l;
}

}  // namespace mbrola
