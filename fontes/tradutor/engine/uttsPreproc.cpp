// Numbers, symbols, abbreviations and spelled words written out as words.
// Positions in the comments count from 1, as in the data's documentation;
// the code keeps 0-based indexes.
#include "tradutor/engine/uttsPreproc.h"

#include <array>

#include "plataforma/extenso.h"
#include "tradutor/engine/arquivo.h"
#include "tradutor/engine/caracteres.h"

namespace engine {
namespace {

using Palavras = std::array<std::string_view, 10>;

// Indexed by digit: the empty entries are digits that need no word from that table, and the group
// words, largest group first, carry their trailing blank.
constexpr plataforma::PalavrasDeNumeros kPalavras = {
    .unidades = {"zero", "um", "dois", "tr\xEAs", "quatro", "cinco", "seis", "sete", "oito", "nove"},
    .dezADezenove = {"dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito",
                     "dezenove"},
    .dezenas = {"", "", "vinte", "trinta", "quarenta", "cinq\xFC" "enta", "sessenta", "setenta", "oitenta",
                "noventa"},
    .centenas = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos", "setecentos",
                 "oitocentos", "novecentos"},
    .grupoSingular = {"trilh\xE3o ", "bilh\xE3o ", "milh\xE3o ", "mil "},
    .grupoPlural = {"trilh\xF5" "es ", "bilh\xF5" "es ", "milh\xF5" "es ", "mil "},
};

// Ordinal words indexed by the digit of their place; index 0 is empty so that a zero digit adds
// nothing in OrdinalWords.
constexpr Palavras kOrdUnidades = {"",      "primeiro", "segundo", "terceiro", "quarto",
                                   "quinto", "sexto",   "s\xE9timo", "oitavo", "nono"};
constexpr Palavras kOrdDezenas = {"",
                                  "d\xE9" "cimo",
                                  "vig\xE9simo",
                                  "trig\xE9simo",
                                  "quadrag\xE9simo",
                                  "quinquag\xE9simo",
                                  "sexag\xE9simo",
                                  "septuag\xE9simo",
                                  "octag\xE9simo",
                                  "nonag\xE9simo"};
constexpr Palavras kOrdCentenas = {"",
                                   "cent\xE9simo",
                                   "ducent\xE9simo",
                                   "tricent\xE9simo",
                                   "quadrigent\xE9simo",
                                   "quingent\xE9simo",
                                   "seiscent\xE9simo",
                                   "septigent\xE9simo",
                                   "octigent\xE9simo",
                                   "nongent\xE9simo"};

// The words cover 15 digits: a longer run goes on as a number of its own.
constexpr int64_t kLimiteNumero = 100'000'000'000'000;  // 10^14

bool EhDigito(unsigned char c) { return c >= '0' && c <= '9'; }

// The ASCII letters and the listed accented letters, upper or lower case; digits, hyphens and
// every other sign end a word.
bool EhLetraDePalavra(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  // À Á Â Ã Ç É Ê Ì Í Ñ Ó Ô Õ Ù Ú Ü and their lower-case forms.
  switch (Maiuscula(c)) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC7: case 0xC9: case 0xCA: case 0xCC:
    case 0xCD: case 0xD1: case 0xD3: case 0xD4: case 0xD5: case 0xD9: case 0xDA: case 0xDC:
      return true;
    default:
      return false;
  }
}

// A word made only of such letters is spelled out; Y and W count as consonants, and any accented
// vowel makes the word a normal one.
bool EhConsoanteDeSoletrar(unsigned char c) {
  const unsigned char m = Maiuscula(c);
  if (m >= 'A' && m <= 'Z') return std::string_view("AEIOU").find(static_cast<char>(m)) == std::string_view::npos;
  return m == 0xC7 || m == 0xD1;  // Ç Ñ
}

// Signs copied to the output unchanged, the blank among them.
bool EhSinalMantido(unsigned char c) { return std::string_view(" !(),.:;?").find(static_cast<char>(c)) != std::string_view::npos; }

// The character at index i, or 0 past either end, where every test fails.
unsigned char Em(std::string_view t, size_t i) { return i < t.size() ? static_cast<unsigned char>(t[i]) : 0; }

}  // namespace

// Lines are trimmed before the ';' test, so an indented comment is skipped too; the callback
// answers false once kMaxAbreviaturas entries are held.
bool UttsPreproc::LoadAbbreviations(std::string_view arquivo) {
  tabela_.clear();
  return LerLinhas(arquivo, kMaxLinha, [this](std::string_view linha) {
    const std::string_view l = Aparar(linha);
    if (l.empty() || l[0] == ';') return true;
    const size_t igual = l.find('=');
    AbbreviationEntry e;
    // A line without "=" gives an empty key, which no word matches.
    if (igual != std::string_view::npos) {
      // The key is trimmed and upper-cased to match FindAbbreviation; the expansion keeps its case
      // and is cut to kMaxExpansao characters.
      e.key = Maiusculas(Aparar(l.substr(0, igual)));
      e.expansion = std::string(Aparar(l.substr(igual + 1)).substr(0, kMaxExpansao));
    }
    tabela_.push_back(std::move(e));
    return tabela_.size() < kMaxAbreviaturas;
  });
}

// A linear search from the top, so with a key given twice the first line wins; an empty result
// stands both for no entry and for an empty expansion.
std::string UttsPreproc::FindAbbreviation(std::string_view palavra) const {
  const std::string chave = Maiusculas(palavra);
  // An empty word returns at once, so the empty keys of lines without '=' are never found.
  if (chave.empty()) return {};
  for (const AbbreviationEntry& e : tabela_)
    if (e.key == chave) return e.expansion;
  return {};
}

std::string UttsPreproc::CharacterName(unsigned char c) { return std::string(NomeDoCaractere(c)); }

std::string UttsPreproc::CardinalWords(int64_t v) {
  return plataforma::NumeroPorExtenso(static_cast<uint64_t>(v), kPalavras);
}

// From 2000 on the number is read as a cardinal. Below that, the thousand, hundred, ten and unit
// words are joined by blanks, skipping empty places; a feminine ordinal has the last letter of
// each word turned into a, so 23 with 'f' gives vigésima terceira.
std::string UttsPreproc::OrdinalWords(char genero, int64_t v) {
  if (v >= 2000) return CardinalWords(v);
  if (v == 0) return "zero";
  // v / 1000 is 0 or 1 here, so only the one thousand word given can appear.
  const std::array<std::string_view, 4> palavras = {v / 1000 ? std::string_view("mil\xE9simo") : std::string_view(),
                                                    kOrdCentenas[v / 100 % 10], kOrdDezenas[v / 10 % 10],
                                                    kOrdUnidades[v % 10]};
  std::string r;
  for (std::string_view p : palavras) {
    if (p.empty()) continue;
    if (!r.empty()) r += ' ';
    r += p;
    if (genero == 'f') r.back() = 'a';
  }
  return r;
}

// p points at the first digit and is left after the last character read, suffix included.
std::string UttsPreproc::ReadNumber(std::string_view t, size_t& p) const {
  // A run of digits with a hyphen in it is read digit by digit.
  size_t fim = p;
  bool hifen = false;
  // Scans the whole run of digits and hyphens first; a single hyphen sends the run to
  // digit-by-digit reading, each word after a blank: 12-3 reads one, two, the hyphen's word,
  // three.
  for (; fim < t.size() && (EhDigito(Em(t, fim)) || t[fim] == '-'); ++fim)
    if (t[fim] == '-') hifen = true;
  if (hifen) {
    std::string r;
    for (; p < fim; ++p) {
      r += ' ';
      r += t[p] == '-' ? std::string_view("tra\xE7o") : kPalavras.unidades[t[p] - '0'];
    }
    return r;
  }
  // Leading zeros are spoken one by one, keeping the last digit for the number: 007 gives two zero
  // words and then seven, while a lone 0 goes to the cardinal.
  std::string zeros;
  while (p + 1 < t.size() && t[p] == '0' && EhDigito(Em(t, p + 1))) {
    zeros += "zero ";
    ++p;
  }
  int64_t v = 0;
  while (p < t.size()) {
    const unsigned char c = Em(t, p);
    if (EhDigito(c)) {
      // Stops before v would pass 15 digits; p stays on the unread digit.
      if (v >= kLimiteNumero) break;
      v = 10 * v + (c - '0');
      ++p;
    } else if (c == '.' && EhDigito(Em(t, p + 1)) && EhDigito(Em(t, p + 2)) && EhDigito(Em(t, p + 3)) &&
               !EhDigito(Em(t, p + 4))) {
      ++p;  // a thousands separator
    } else {
      break;
    }
  }
  // An ordinal suffix right after the digits turns the number into an ordinal and is consumed, and
  // any spoken leading zeros are dropped: 2o. gives segundo and 3as. gives terceiras. The byte
  // 0xBA marks a masculine ordinal and 0xAA a feminine one.
  const std::string_view resto = t.substr(p);
  auto ordinal = [&](char genero, size_t passo, std::string_view plural) {
    p += passo;
    return OrdinalWords(genero, v) + std::string(plural);
  };
  if (resto.starts_with("\xBA")) return ordinal('m', 1, "");
  if (resto.starts_with("\xAA")) return ordinal('f', 1, "");
  if (resto.starts_with("o.")) return ordinal('m', 2, "");
  if (resto.starts_with("a.")) return ordinal('f', 2, "");
  if (resto.starts_with("os.")) return ordinal('m', 3, "s");
  if (resto.starts_with("as.")) return ordinal('f', 3, "s");
  return zeros + CardinalWords(v);
}

// p points at the first letter; each letter may carry one following hyphen, so a hyphenated
// compound stays one word with its hyphens.
std::string UttsPreproc::ReadWord(std::string_view t, size_t& p) const {
  const size_t inicio = p;
  bool soConsoantes = true;
  while (EhLetraDePalavra(Em(t, p))) {
    if (!EhConsoanteDeSoletrar(Em(t, p))) soConsoantes = false;
    ++p;
    if (Em(t, p) == '-') ++p;  // one hyphen after each letter belongs to the word
  }
  const std::string_view w = t.substr(inicio, p - inicio);
  // A word with a vowel is returned as written, and so is an all-consonant one that stands before
  // a dot and is a known abbreviation, so that PreprocessText can expand it; any other word is
  // spelled by the names of its characters.
  if (!soConsoantes || (Em(t, p) == '.' && !FindAbbreviation(w).empty())) return std::string(w);
  std::string nomes;
  for (char c : w) nomes += CharacterName(static_cast<unsigned char>(c));
  return nomes;
}

std::string UttsPreproc::PreprocessText(std::string_view entrada) const {
  std::string t(entrada);
  // A text of one character is replaced by that character's name, so a single key is spoken by
  // name.
  if (t.size() == 1) t = CharacterName(static_cast<unsigned char>(t[0]));
  std::string r;
  size_t p = 0;
  while (p < t.size()) {
    const unsigned char c = Em(t, p);
    // A hyphen between blanks is a dash, spoken as a comma's pause.
    if (c == '-' && p > 0 && t[p - 1] == ' ' && Em(t, p + 1) == ' ') {
      r += ',';
      ++p;
    } else if (c == '-' && EhDigito(Em(t, p + 1))) {
      r += "menos ";
      ++p;
    } else if (EhDigito(c)) {
      r += ReadNumber(t, p) + " ";
      // Decimal parts follow: 3,14 gives the words for 3, the comma's word and the words for 14,
      // and 1.5 uses ponto for its dot.
      while (p + 1 < t.size() && (t[p] == ',' || t[p] == '.') && EhDigito(Em(t, p + 1))) {
        r += t[p] == ',' ? "v\xEDrgula " : "ponto ";
        ++p;
        r += ReadNumber(t, p) + " ";
      }
    } else if (EhLetraDePalavra(c)) {
      const std::string w = ReadWord(t, p);
      // An abbreviation is expanded only before a dot and a blank; its dot is consumed and the
      // blank stays, so one at the very end of the text is left as written.
      const std::string expansao = Em(t, p) == '.' && Em(t, p + 1) == ' ' ? FindAbbreviation(w) : std::string();
      if (!expansao.empty()) {
        r += expansao;
        ++p;
      } else {
        r += w;
      }
    } else if (std::string_view(t).substr(p).starts_with("...")) {
      r += "... ";
      p += 3;
    } else if (c == '.' && p + 1 < t.size() && t[p + 1] != ' ') {
      r += " ponto ";
      ++p;
    } else if (EhSinalMantido(c)) {
      r += static_cast<char>(c);
      ++p;
    } else if (c == 9 || c == 10 || c == 13) {
      ++p;
    } else {
      r += " " + CharacterName(c) + " ";
      ++p;
    }
  }
  return r;
}

}  // namespace engine
