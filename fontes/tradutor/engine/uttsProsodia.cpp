// Loading the prosody and diphone list files, tokens and their pitch
// patterns, and the timed lines sent to the synthesizer.
#include "tradutor/engine/uttsProsodia.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tradutor/engine/arquivo.h"
#include "tradutor/engine/mbrola.h"

namespace engine {
namespace {

constexpr std::string_view kSemArquivo = "Configura\xE7\xE3o da pros\xF3" "dia n\xE3o foi achada";
constexpr std::string_view kSemDuracao = "Dura\xE7\xE3o dos difones errada ou ausente";
constexpr std::string_view kFonemaErrado = "Configura\xE7\xE3o da pros\xF3" "dia: fonema errado: ";
constexpr std::string_view kSemChaves = "Pros\xF3" "dia: palavras chaves ausentes";
constexpr std::string_view kChaveErrada = "Configura\xE7\xE3o da pros\xF3" "dia: chave errada: ";
constexpr std::string_view kSemProsodia = "Pros\xF3" "dia: especifica\xE7\xF5" "es ausentes";

constexpr int kTonica = 145;   // percent of its duration a stressed phoneme lasts
constexpr int kAtona = 100;

bool EhLetra(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  switch (Maiuscula(c)) {  // À Á Â Ã Ç É Ê Ì Í Ñ Ó Ô Õ Ù Ú Ü, either case
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC7: case 0xC9: case 0xCA: case 0xCC:
    case 0xCD: case 0xD1: case 0xD3: case 0xD4: case 0xD5: case 0xD9: case 0xDA: case 0xDC:
      return true;
    default:
      return false;
  }
}

bool EhLetraDeFonema(unsigned char c) {
  return c == '2' || c == '_' || c == '@' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Case-blind order of the diphone names.
bool MenorSemCaixa(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

// The class of a token-list line "[CC]text": its 2nd and 3rd characters.
std::string_view Classe(std::string_view linha) { return linha.size() > 1 ? linha.substr(1, 2) : std::string_view(); }

bool Serve(const Limitada<3>& campo, std::string_view classe) { return campo.empty() || campo.Ver() == classe; }

}  // namespace

void UttsProsodia::Avisar(std::string_view texto) const {
  if (aviso) aviso(texto);
}

// Runs `linha` over the lines of one section, comments left out. A section
// starts at the line that reads the header once trimmed and ends before the
// next line that begins with "[", or at the end of the file.
UttsProsodia::Secao UttsProsodia::LerSecao(std::string_view arquivo, std::string_view cabecalho,
                                           const std::function<bool(std::string_view)>& linha) {
  bool dentro = false, erro = false;
  const bool aberto = LerLinhas(arquivo, kMaxLinha, [&](std::string_view l) {
    if (!dentro) {
      dentro = Aparar(l) == cabecalho;
      return true;
    }
    if (!l.empty() && l[0] == '[') return false;
    if (Aparar(l).empty() || l[0] == ';' || l[0] == '*') return true;
    erro = !linha(l);
    return !erro;
  });
  if (!aberto) return Secao::kAusente;
  if (!dentro) return Secao::kAusente;
  return erro ? Secao::kErro : Secao::kLida;
}

bool UttsProsodia::LerDuracao(std::string_view linha) {
  const size_t igual = linha.find('=');
  if (igual == std::string_view::npos) {
    Avisar(std::string(kFonemaErrado) + std::string(linha));
    return false;
  }
  if (duracoes_.size() >= kMaxDuracoes) return true;
  TDuracao d;
  d.phoneme = Aparar(linha.substr(0, igual));
  if (!LerInteiro(Aparar(linha.substr(igual + 1)), d.duration)) {
    // Not fatal: the phoneme keeps the default length and reading goes on.
    Avisar(std::string(kFonemaErrado) + std::string(linha));
    d.duration = 100;
  }
  duracoes_.push_back(d);
  return true;
}

bool UttsProsodia::LerChave(std::string_view linha) {
  const size_t igual = linha.find('=');
  if (igual == std::string_view::npos) {
    Avisar(std::string(kChaveErrada) + std::string(linha));
    return false;
  }
  if (chaves_.size() >= kMaxChaves) return true;
  TChave c;
  c.word = Maiusculas(Aparar(linha.substr(0, igual)));
  c.klass.Atribuir(Maiusculas(Aparar(linha.substr(igual + 1))));
  chaves_.push_back(std::move(c));
  return true;
}

// HERTZ=, TABHERTZ= or a pattern rule PREVIOUS|CURRENT|NEXT=PATTERN. A bad
// number is shown and the value already in force is kept; a rule without
// "=" fails the load. Every later stage takes a pattern by its three
// positions, so a longer one is cut to three and a shorter one filled with
// blanks, which select no pitch level.
bool UttsProsodia::LerProsodia(std::string_view linha) {
  const std::string u = Maiusculas(linha);
  const std::string_view v = u;
  const auto errada = [&] { Avisar(std::string(kChaveErrada) + std::string(linha)); };
  if (v.starts_with("HERTZ=")) {
    int h = 0;
    if (LerInteiro(Aparar(v.substr(6)), h)) hertz_ = h;
    else errada();
    return true;
  }
  if (v.starts_with("TABHERTZ=")) {
    std::array<int, 10> niveis{};
    std::string_view resto = v.substr(9);
    size_t n = 0;
    bool bom = true;
    for (bool mais = true; mais && bom;) {
      const size_t virgula = resto.find(',');
      mais = virgula != std::string_view::npos;
      bom = n < niveis.size() && LerInteiro(Aparar(resto.substr(0, virgula)), niveis[n++]);
      if (mais) resto.remove_prefix(virgula + 1);
    }
    if (bom && n == niveis.size()) tabHertz_ = niveis;
    else errada();
    return true;
  }
  const size_t igual = v.find('=');
  TProsodia r;
  if (igual == std::string_view::npos) {
    errada();
    return false;
  }
  r.pattern = std::string(Aparar(v.substr(igual + 1)).substr(0, 3));
  r.pattern.resize(3, ' ');
  if (regras_.size() >= kMaxRegras) return true;
  std::string_view classes = Aparar(v.substr(0, igual));
  std::array<Limitada<3>*, 3> campos = {&r.previous, &r.current, &r.next};
  for (Limitada<3>* campo : campos) {
    const size_t barra = classes.find('|');
    *campo = classes.substr(0, barra);
    if (barra == std::string_view::npos) break;
    classes.remove_prefix(barra + 1);
  }
  regras_.push_back(std::move(r));
  return true;
}

// An exchange sort: the order it leaves equal words in decides which of
// them a lookup finds.
void UttsProsodia::SortKeys() {
  for (size_t i = 0; i + 1 < chaves_.size(); ++i)
    for (size_t j = i + 1; j < chaves_.size(); ++j)
      if (chaves_[i].word > chaves_[j].word) std::swap(chaves_[i], chaves_[j]);
}

bool UttsProsodia::LoadProsody(std::string_view arquivo) {
  duracoes_.clear();
  chaves_.clear();
  regras_.clear();
  hertz_ = 230;
  if (!LerLinhas(arquivo, 1, [](std::string_view) { return false; })) {
    Avisar(kSemArquivo);
    return false;
  }
  const struct {
    std::string_view cabecalho, ausente;
    bool (UttsProsodia::*ler)(std::string_view);
  } secoes[] = {
      {"[DURA\xC7\xC3O]", kSemDuracao, &UttsProsodia::LerDuracao},
      {"[CHAVES]", kSemChaves, &UttsProsodia::LerChave},
      {"[PROS\xD3" "DIA]", kSemProsodia, &UttsProsodia::LerProsodia},
  };
  for (const auto& s : secoes) {
    const Secao r = LerSecao(arquivo, s.cabecalho, [this, &s](std::string_view l) { return (this->*s.ler)(l); });
    if (r == Secao::kAusente) Avisar(s.ausente);
    if (r != Secao::kLida) return false;
    if (s.ler == &UttsProsodia::LerChave) SortKeys();
  }
  return true;
}

bool UttsProsodia::LoadDiphoneList(std::string_view arquivo) {
  difones_.clear();
  const bool lido = LerLinhas(arquivo, kMaxLinha, [this](std::string_view linha) {
    const std::string_view l = Aparar(linha);
    if (l.empty() || l[0] == '!' || l[0] == '*' || l[0] == ';') return true;
    size_t i = 0;
    while (i < l.size() && EhLetraDeFonema(static_cast<unsigned char>(l[i]))) ++i;
    const std::string_view primeiro = l.substr(0, i);
    while (i < l.size() && !EhLetraDeFonema(static_cast<unsigned char>(l[i]))) ++i;
    const size_t inicio = i;
    while (i < l.size() && EhLetraDeFonema(static_cast<unsigned char>(l[i]))) ++i;
    difones_.push_back(std::string(primeiro) + "-" + std::string(l.substr(inicio, i - inicio)));
    return difones_.size() < kMaxDifones;
  });
  if (!lido) return false;
  std::stable_sort(difones_.begin(), difones_.end(), MenorSemCaixa);
  return true;
}

bool UttsProsodia::TemDifone(std::string_view a, std::string_view b) const {
  const std::string par = std::string(a) + "-" + std::string(b);
  return std::binary_search(difones_.begin(), difones_.end(), par, MenorSemCaixa);
}

std::string UttsProsodia::LookupKey(std::string_view palavra) const {
  size_t baixo = 0, alto = chaves_.size();
  while (baixo < alto) {
    const size_t meio = (baixo + alto) / 2;
    const int c = palavra.compare(chaves_[meio].word);
    if (c == 0) return std::string(chaves_[meio].klass.Ver());
    if (c > 0) baixo = meio + 1;
    else alto = meio;
  }
  return {};
}

int UttsProsodia::PhonemeDuration(std::string_view simbolo) const {
  for (const TDuracao& d : duracoes_)
    if (d.phoneme.Ver() == simbolo) return d.duration;
  return 100;
}

std::string UttsProsodia::NextToken(std::string_view t, size_t& p, bool& pontuacao) const {
  while (p < t.size() && t[p] == ' ') ++p;
  pontuacao = true;
  if (t.substr(p).starts_with("..")) {
    while (p < t.size() && t[p] == '.') ++p;
    return ".-";
  }
  if (p < t.size() && !EhLetra(static_cast<unsigned char>(t[p]))) {
    const char c = t[p++];
    return std::string(2, c);
  }
  pontuacao = false;
  const size_t inicio = p;
  while (p < t.size() && EhLetra(static_cast<unsigned char>(t[p]))) ++p;
  return std::string(t.substr(inicio, p - inicio));
}

Lista UttsProsodia::TokenizePhrase(std::string_view texto) const {
  Lista fichas{"[--]"};
  size_t p = 0;
  while (p < texto.size()) {
    bool pontuacao = false;
    const std::string ficha = NextToken(texto, p, pontuacao);
    if (ficha.empty()) break;
    std::string classe, texto1;
    if (pontuacao) {
      classe = ficha;
      texto1 = ficha.substr(0, 1);
    } else {
      classe = LookupKey(Maiusculas(ficha));
      if (classe.empty()) classe = "XX";  // not listed
      texto1 = ficha;
    }
    fichas.push_back("[" + classe + "]" + texto1);
    if (texto1[0] == '!' || texto1[0] == '.' || texto1[0] == '?') fichas.push_back("[--]");
  }
  return fichas;
}

Lista UttsProsodia::AssignPatterns(const Lista& fichas, bool usarRegras) const {
  Lista padroes;
  std::string anterior, atual, proxima;
  char herdado = '5';
  for (size_t i = 0; i <= fichas.size(); ++i) {
    if (i < fichas.size() && fichas[i].empty()) continue;
    anterior = std::move(atual);
    atual = std::move(proxima);
    proxima = i < fichas.size() ? fichas[i] : std::string();
    if (atual.empty()) continue;
    std::string padrao = "555";
    if (usarRegras) {
      for (const TProsodia& r : regras_) {
        if (Serve(r.previous, Classe(anterior)) && Serve(r.current, Classe(atual)) && Serve(r.next, Classe(proxima))) {
          padrao = r.pattern;
          break;
        }
      }
    }
    // "?" continues the melody where the token before left it.
    if (padrao[0] == '?') padrao[0] = herdado;
    herdado = padrao[2];
    padroes.push_back(padrao + "|" + (atual.size() > 4 ? atual.substr(4) : std::string()));
  }
  return padroes;
}

// The target of the word's first phoneme (1st digit of the pattern), of its
// stressed phoneme (2nd) and of its last (3rd); no other phoneme has one.
std::string UttsProsodia::PitchTarget(int& estado, bool fimDaPalavra, const std::string& padrao,
                                      double fatorTom) const {
  int digito = -1, posicao = 50;
  if (estado == 0) {
    digito = 0;
    estado = 1;
  } else if (estado == 2) {
    digito = 1;
    posicao = 80;
    estado = 3;
  } else if (estado == 3 && fimDaPalavra) {
    digito = 2;
  }
  if (digito < 0) return {};
  const char c = padrao[static_cast<size_t>(digito)];
  if (c < '0' || c > '9') return {};  // selects no level
  const int nivel = tabHertz_[static_cast<size_t>(c - '0')];
  if (nivel == 0) return {};
  // Any pitch factor still gives a target the synthesizer takes, so a word
  // is never lost to a melody out of its range.
  const double alvo = std::trunc(nivel * fatorTom * hertz_) / 100;
  const int hz = static_cast<int>(std::fmin(std::fmax(alvo, kMinHertzMbrola), kMaxHertzMbrola));
  return std::to_string(posicao) + " " + std::to_string(hz);
}

void UttsProsodia::CheckDiphone(Lista& saida) {
  if (atual_.empty()) return;
  if (!TemDifone(anterior_, atual_)) {
    if (anterior_ == "r2" && TemDifone("r2", "_")) saida.push_back("_ 50");
    else saida.push_back(TemDifone(anterior_, "y") ? "y 50" : "_ 50");
  }
  anterior_ = atual_;
}

Lista UttsProsodia::BuildPhonemeLines(const Lista& fonemas, double fatorDuracao, double fatorTom) {
  Lista saida;
  anterior_ = "_";
  int fatorTonica = kAtona, estado = 0;
  std::string padrao = "555";
  size_t tamanhoPalavra = 0;
  for (size_t i = 0; i < fonemas.size(); ++i) {
    std::string l = fonemas[i];
    const bool fimDaPalavra = i + 1 == fonemas.size() || fonemas[i + 1].empty();
    if (l.empty()) {
      fatorTonica = kAtona;
      atual_.clear();
    } else if (l[0] == ';' && l.size() >= 5 && l[4] == '|') {
      padrao = l.substr(1, 3);
      l.erase(1, 4);
      tamanhoPalavra = l.size();
      estado = 0;
    } else {
      if (l[0] == '>') {
        fatorTonica = kTonica;
        l.erase(0, 1);
        if (!l.empty() && static_cast<unsigned char>(l[0]) == 0xA8) l.erase(0, 1);
        estado = 2;
      } else if (static_cast<unsigned char>(l[0]) == 0xA8) {
        l.erase(0, 1);
        fatorTonica = kAtona;
      }
      // A mark with no phoneme after it (an output that begins with "&")
      // sends nothing; the stress passes to the next phoneme.
      if (l.empty()) continue;
      int d = 100;
      std::string simbolo = l;
      if (l[0] == '_') {
        if (l.size() > 1 && l[1] == ' ') {
          if (!LerInteiro(Aparar(std::string_view(l).substr(2)), d)) d = 100;
        } else if (l.size() > 1) {
          d = PhonemeDuration(l);
        }
        simbolo = "_";
      } else {
        d = PhonemeDuration(l);
        if (estado < 2) {
          // Long words hurry through their syllables before the stress.
          if (tamanhoPalavra > 13) d = d * 80 / 100;
          else if (tamanhoPalavra > 9) d = d * 90 / 100;
        }
      }
      atual_ = simbolo;
      const double produto = static_cast<double>(static_cast<int64_t>(d) * fatorTonica) * fatorDuracao;
      const int64_t ms = std::max<int64_t>(0, static_cast<int64_t>(std::trunc(produto)) / 100);
      l = simbolo + " " + std::to_string(ms);
      const std::string alvo = PitchTarget(estado, fimDaPalavra, padrao, fatorTom);
      if (!alvo.empty()) l += " " + alvo;
    }
    CheckDiphone(saida);
    saida.push_back(std::move(l));
  }
  return saida;
}

}  // namespace engine
