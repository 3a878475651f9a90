// The rule matcher and the transcription of a phrase.
#include "tradutor/engine/uttsPortug.h"

#include <climits>

#include "tradutor/engine/arquivo.h"
#include "tradutor/engine/uttsTonica.h"

namespace engine {
namespace {

// Tests the upper-case form, so lower-case accented vowels count as well; Y is not among the
// vowels, which makes it a consonant for EhConsoante.
bool EhVogal(unsigned char c) {
  switch (Maiuscula(c)) {
    case 'A': case 'E': case 'I': case 'O': case 'U':
    case 0xC0: case 0xC1: case 0xC2: case 0xC3:  // À Á Â Ã
    case 0xC9: case 0xCA:                        // É Ê
    case 0xCC: case 0xCD:                        // Ì Í
    case 0xD3: case 0xD4: case 0xD5:             // Ó Ô Õ
    case 0xD9: case 0xDA: case 0xDC:             // Ù Ú Ü
      return true;
    default:
      return false;
  }
}

// Any letter from A to Z that is not a vowel, so H, K, W and Y count, plus the two accented
// consonants.
bool EhConsoante(unsigned char c) {
  const unsigned char m = Maiuscula(c);
  return (m >= 'A' && m <= 'Z' && !EhVogal(m)) || m == 0xC7 || m == 0xD1;  // Ç Ñ
}

// The back vowels for the ']' context: A and O with their acute and circumflex forms, but not U
// and not the tilde forms.
bool EhVogalPosterior(unsigned char c) {
  const unsigned char m = Maiuscula(c);
  return m == 'A' || m == 'O' || m == 0xC1 || m == 0xC2 || m == 0xD3 || m == 0xD4;  // Á Â Ó Ô
}

// The front vowels for the '+' context; the circumflex E is not among them.
bool EhVogalAnterior(unsigned char c) {
  const unsigned char m = Maiuscula(c);
  return m == 'E' || m == 'I' || m == 0xC9 || m == 0xCD;  // É Í
}

bool Entre(unsigned char c, std::string_view letras) { return letras.find(static_cast<char>(Maiuscula(c))) != std::string_view::npos; }

// The blank is in the set, so TranscribePhrase takes a blank token as punctuation, and
// PausePhoneme then writes nothing for it.
bool EhPontuacao(unsigned char c) { return std::string_view(" !(),.:;?").find(static_cast<char>(c)) != std::string_view::npos; }

}  // namespace

// The exceptions are emptied first, so a rules file that fails leaves no old exceptions behind;
// the exceptions file is read only when the rules were.
bool UttsPortug::LoadDictionaries(std::string_view arquivoRegras, std::string_view arquivoExcecoes) {
  excecoes_.Esvaziar();
  return regras_.LoadRules(arquivoRegras) && excecoes_.LoadExceptions(arquivoExcecoes);
}

// Compares byte for byte with no case folding, so a rule's match must be written in the upper case
// that TranscribePhrase gives the word; a match that runs past the last letter fails.
bool UttsPortug::MatchCenter(const TRegra& r, int p) const {
  for (size_t k = 0; k < r.match.size(); ++k)
    if (p + static_cast<int>(k) > n_ || W(p + static_cast<int>(k)) != static_cast<unsigned char>(r.match[k])) return false;
  return true;
}

// The left context, from its last symbol to its first, with the cursor
// moving leftwards from the letter before the match. Symbols that have no
// meaning on this side are literal letters.
bool UttsPortug::MatchLeft(const TRegra& r, int p) const {
  int c = p - 1;
  for (size_t k = r.left.size(); k-- > 0;) {
    const auto s = static_cast<unsigned char>(r.left[k]);
    const bool dentro = c >= 1 && c <= n_;
    switch (s) {
      // '%' holds only where the cursor has left the word, that is right at its start, and
      // consumes nothing.
      case '%':
        if (dentro) return false;
        break;
      case '#':
        if (!dentro || !EhVogal(W(c))) return false;
        --c;
        break;
      case ']':
        if (!dentro || !EhVogalPosterior(W(c))) return false;
        --c;
        break;
      // '_' holds at the word's start without moving, or on one vowel that it consumes: for p = 1
      // the cursor is 0 and the symbol passes.
      case '_':
        if (c == 0) break;
        if (!dentro || !EhVogal(W(c))) return false;
        --c;
        break;
      case '|':
        if (c < 1 || !Entre(W(c), "NRS")) return false;
        --c;
        break;
      // A literal is compared with the upper-case form of the word's letter.
      default:
        if (c < 1 || Maiuscula(W(c)) != s) return false;
        --c;
    }
  }
  return true;
}

// The right context, from its first symbol to its last, with the cursor
// moving rightwards from the letter after the match.
bool UttsPortug::MatchRight(const TRegra& r, int p) const {
  int c = p + static_cast<int>(r.match.size());
  for (size_t k = 0; k < r.right.size(); ++k) {
    const auto s = static_cast<unsigned char>(r.right[k]);
    const bool dentro = c >= 1 && c <= n_;
    switch (s) {
      case '%':
        if (dentro) return false;
        break;
      case '#':
        if (!dentro || !EhVogal(W(c))) return false;
        ++c;
        break;
      case '+':
        if (!dentro || !EhVogalAnterior(W(c))) return false;
        ++c;
        break;
      case '&':
        if (c > n_ || !Entre(W(c), "LMNRZ")) return false;
        ++c;
        break;
      // '*' and '[' test the next letter without consuming it, so the following symbol looks at
      // the same letter; '[' also holds at the word's end.
      case '*':
        if (!dentro || !EhConsoante(W(c)) || Entre(W(c), "LR")) return false;
        break;
      case '[':
        if (c > n_) break;
        if (!EhConsoante(W(c)) || Maiuscula(W(c)) == 'H') return false;
        break;
      // '\\' skips one S when there is one and never fails, which makes an S optional.
      case '\\':
        if (c <= n_ && Maiuscula(W(c)) == 'S') ++c;
        break;
      default:
        if (c > n_ || Maiuscula(W(c)) != s) return false;
        ++c;
    }
  }
  return true;
}

// The first rule in file order whose centre and both contexts fit wins, so a specific rule must
// come before a general one of the same letter; bytes below 32 have no chain.
const TRegra* UttsPortug::RegraEm(int p) const {
  const unsigned char letra = W(p);
  if (letra < UttsInic::kPrimeiraChave) return nullptr;
  for (const TRegra& r : regras_.Cadeia(letra))
    if (MatchCenter(r, p) && MatchLeft(r, p) && MatchRight(r, p)) return &r;
  return nullptr;
}

// Sets palavra_ and n_, which W and the matchers read, before any rule is tried; tonica is the
// 1-based position of the stressed letter.
void UttsPortug::TranscribeWord(std::string_view palavra, int tonica, Lista& lista) {
  palavra_.assign(palavra);
  n_ = static_cast<int>(palavra_.size());
  // Once the mark has been written no position can reach it again.
  constexpr int kSemTonica = INT_MAX;
  // A value below 1, such as the 0 passed for an unstressed word, means no stress mark at all.
  if (tonica < 1) tonica = kSemTonica;
  std::string pendente;
  for (int p = 1; p <= n_;) {
    const TRegra* r = RegraEm(p);
    if (!r) {
      ++p;  // a letter without a rule is silent
      continue;
    }
    // Only the first 11 characters of an output are written.
    const std::string_view saida = r->output.Ver().substr(0, 11);
    // The mark goes before the first output character of the first rule whose match starts at or
    // after tonica; a silent rule there passes it on. With tonica 2, a C rule writing k and an A
    // rule writing a give the lines k and >a.
    for (char ch : saida) {
      if (p >= tonica) {
        pendente += '>';
        tonica = kSemTonica;
      }
      // '&' closes a phoneme: an output k&s yields the lines k and s.
      if (ch == '&') {
        lista.push_back(pendente);
        pendente.clear();
      } else {
        pendente += ch;
      }
    }
    if (!saida.empty()) {
      lista.push_back(pendente);
      pendente.clear();
    }
    // Advances by the match length, which LoadRules keeps at one letter or more, so the loop
    // always ends.
    p += static_cast<int>(r->match.size());
  }
  lista.push_back(pendente);  // normally empty: the end of the word
}

// A comma gives the line _, and the blank gives nothing.
void UttsPortug::PausePhoneme(unsigned char c, Lista& lista) {
  if (c != ' ' && EhPontuacao(c)) lista.push_back(std::string("_") + static_cast<char>(c));
}

// Words under three letters and the listed ones get no stress mark; the list is compared in upper
// case, as TranscribePhrase passes the word.
bool UttsPortug::IsUnstressedWord(std::string_view palavra) {
  if (palavra.size() < 3) return true;
  for (std::string_view w : {"POR", "DAS", "DOS", "COM", "N\xC3O", "SIM"})
    if (palavra == w) return true;
  return false;
}

// A token's lines start with its ';' line and a word's end with an empty line, so for a ';' at k,
// line k-2 is the previous word's last phoneme and k+1 the new token's first; k starts at 3, the
// first place a second token's ';' can stand. Before a vowel phoneme, r2 becomes r and s2 becomes
// z.
void UttsPortug::ApplyLiaison(Lista& lista) {
  const size_t n = lista.size();
  size_t k = 3;
  while (k + 1 < n) {
    if (!lista[k].empty() && lista[k][0] == ';') {
      std::string_view f = lista[k + 1];
      // A leading byte 0xA8 is passed over before the first letter is tested.
      if (!f.empty() && static_cast<unsigned char>(f[0]) == 0xA8) f.remove_prefix(1);
      if (!f.empty() && std::string_view("aeiouwy").find(f[0]) != std::string_view::npos) {
        std::string& fim = lista[k - 2];
        if (fim == "r2") fim = "r";
        else if (fim == "s2") fim = "z";
      }
      k += 2;
    } else {
      ++k;
    }
  }
}

Lista UttsPortug::TranscribePhrase(const Lista& padroes) {
  Lista lista;
  for (const std::string& linha : padroes) {
    lista.push_back(";" + linha);
    // A pattern line carries four characters before its token, as in 555|TOKEN; a shorter line
    // gives an empty token.
    std::string t = Maiusculas(linha.size() > 4 ? std::string_view(linha).substr(4) : std::string_view());
    // An empty token becomes a pause followed by the empty line that ends a word.
    if (t.empty()) {
      lista.push_back("__");
      lista.push_back("");
    } else if (EhPontuacao(static_cast<unsigned char>(t[0]))) {
      PausePhoneme(static_cast<unsigned char>(t[0]), lista);
    } else {
      // The exception's replacement, not the written word, is what gets stressed and transcribed.
      excecoes_.LookupException(t);
      TranscribeWord(t, IsUnstressedWord(t) ? 0 : FindStressedVowel(t), lista);
    }
  }
  lista.push_back("__");
  ApplyLiaison(lista);
  return lista;
}

}  // namespace engine
