// pronuncia: measures our letter-to-sound rules against espeak-ng's
// Brazilian Portuguese transcription, lists the diphones the phonetic
// engine's rules produce, and writes the engine's provisional diphone list.
//
//   pronuncia regras REGRAS.rgr PORTUG.exc LISTA [opções]
//   pronuncia motor PORTUG.nrl PORTUG.exc LISTA [opções]
//   pronuncia cobertura PORTUG.nrl PORTUG.exc LISTA [PORTUG.dfn]
//   pronuncia difones PORTUG.nrl PORTUG.exc SAIDA.dfn LISTA...
//   pronuncia ver PORTUG.nrl PORTUG.exc TEXTO...
//
// LISTA is a UTF-8 word list (Debian's wbrazilian). The measures use the
// held-out words, those whose FNV-1a hash is 0 modulo 10, which are never
// looked at while tuning; "--ajuste" measures the other nine tenths instead
// and "--mostrar" prints every word that differs (for tuning). "--passo N"
// takes every N-th word of the set. Figures are given twice: open and
// closed e/o told apart, and merged.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tradutor/diphone/lts.h"
#include "tradutor/engine/uttsPortug.h"
#include "medida.h"

namespace {

using pronuncia::Transcricao;

struct Opcoes {
  pronuncia::Conjunto conjunto = pronuncia::Conjunto::kReservadas;
  int passo = 1;
  bool mostrar = false;
};

// The diphone voice's rules and exceptions.
class Regras {
 public:
  Regras(const std::string& regras, const std::string& excecoes) {
    if (!lts_.LtsLoadRules(regras) || !lts_.LtsLoadExceptions(excecoes))
      throw std::runtime_error("nao li " + regras + " e " + excecoes);
  }
  Transcricao operator()(const std::string& cp1252) {
    return pronuncia::DeCadeiaFonetica(lts_.LtsTranslate(cp1252));
  }

 private:
  diphone::RegrasLts lts_;
};

// The phonetic engine's rules and exceptions, one word per phrase.
class Motor {
 public:
  Motor(const std::string& regras, const std::string& excecoes) : portug_(inic_, excecoes_) {
    if (!portug_.LoadDictionaries(regras, excecoes)) throw std::runtime_error("nao li " + regras + " e " + excecoes);
  }
  ~Motor() { portug_.FreeRules(); }
  Transcricao operator()(const std::string& cp1252) { return pronuncia::DeListaDeFonemas(Frase({cp1252})); }
  // One pattern line per token.
  engine::Lista Frase(const std::vector<std::string>& fichas) {
    engine::Lista padroes;
    for (const auto& f : fichas) padroes.push_back("555|" + f);
    return portug_.TranscribePhrase(padroes);
  }

 private:
  engine::UttsInic inic_;
  engine::UttsExcessoes excecoes_;
  engine::UttsPortug portug_;
};

int Medir(const pronuncia::Transcritor& nossa, const std::string& lista, const Opcoes& op, bool diphone) {
  pronuncia::Espeak espeak;
  pronuncia::Comparacao distintas({false, diphone}), fundidas({true, diphone});
  size_t recusadas = pronuncia::Medir(espeak, pronuncia::LerPalavras(lista, op.conjunto, op.passo), nossa,
                                      {&distintas, &fundidas}, op.mostrar ? &std::cout : nullptr);
  std::cout << "# e/o abertos e fechados distintos" << (diphone ? " (a central contado como a)" : "") << "\n";
  distintas.Relatar(std::cout, 20, 4);
  std::cout << "# e/o abertos e fechados fundidos\n";
  fundidas.Relatar(std::cout, 20, 4);
  std::cout << "(" << recusadas << " palavras que o espeak-ng soletra ou divide ficaram de fora)\n";
  return 0;
}

using Pares = std::set<std::pair<std::string, std::string>>;

// Every pair inside the words, and every pair across two words spoken
// without a pause: a word's last phoneme (r2 and s2 also as the r and z
// they become before a vowel) before any word's first.
Pares Difones(Motor& motor, const std::vector<std::string>& palavras) {
  Pares pares;
  std::set<std::string> primeiros, ultimos;
  std::string cp;
  for (const auto& palavra : palavras) {
    pronuncia::ParaCp1252(palavra, cp);
    Transcricao t = motor(cp);
    if (t.fonemas.empty()) continue;
    pronuncia::SomarDifones(t, pares);
    primeiros.insert(t.fonemas.front());
    ultimos.insert(t.fonemas.back());
  }
  for (const auto& u : ultimos)
    for (const auto& p : primeiros) {
      pares.insert({u, p});
      bool vogal = std::string("aeiouwy").find(p[0]) != std::string::npos;
      if (vogal && u == "r2") pares.insert({"r", p});
      if (vogal && u == "s2") pares.insert({"z", p});
    }
  return pares;
}

int Cobertura(Motor& motor, const std::string& lista, const char* dfn) {
  auto todas = pronuncia::LerPalavras(lista, pronuncia::Conjunto::kTodas, 1);
  size_t passo = std::max<size_t>(1, todas.size() / 20000);
  std::vector<std::string> palavras;
  for (size_t i = 0; i < todas.size() && palavras.size() < 20000; i += passo) palavras.push_back(todas[i]);
  Pares pares = Difones(motor, palavras);
  std::cout << "palavras " << palavras.size() << "\ndifones distintos " << pares.size() << "\n";
  if (dfn == nullptr) return 0;
  std::set<std::string> lista_dfn;
  std::ifstream f(dfn);
  for (std::string l; std::getline(f, l);) lista_dfn.insert(l);
  size_t faltam = 0;
  for (const auto& [a, b] : pares)
    if (a != "_" && !lista_dfn.count(a + "-" + b)) std::cout << "falta " << a << "-" << b << "\n", ++faltam;
  std::cout << "faltam " << faltam << " (fora os que seguem uma pausa)\n";
  return faltam == 0 ? 0 : 1;
}

// The diphone list: every pair the rules produce over the whole word lists
// (names included), and every phoneme between pauses, one "a-b" per line in
// byte order.
int GravarDifones(Motor& motor, const std::string& saida, const std::vector<std::string>& listas) {
  std::vector<std::string> palavras;
  for (const auto& lista : listas) {
    auto desta = pronuncia::LerPalavras(lista, pronuncia::Conjunto::kTodas, 1, true);
    palavras.insert(palavras.end(), desta.begin(), desta.end());
  }
  Pares pares = Difones(motor, palavras);
  std::set<std::string> fonemas{"_"};
  for (const auto& [a, b] : pares) fonemas.insert(a), fonemas.insert(b);
  std::set<std::string> linhas;
  for (const auto& [a, b] : pares) linhas.insert(a + "-" + b);
  for (const auto& f : fonemas) linhas.insert("_-" + f), linhas.insert(f + "-_");
  std::string temporario = saida + ".novo";
  {
    std::ofstream f(temporario, std::ios::binary);
    for (const auto& l : linhas) f << l << "\n";
    if (!f) throw std::runtime_error("nao gravei " + temporario);
  }
  if (std::rename(temporario.c_str(), saida.c_str()) != 0) throw std::runtime_error("nao gravei " + saida);
  return 0;
}

// Each text (UTF-8, tokens separated by blanks) as the engine transcribes
// it: a word's phoneme lines joined by blanks, the words by " / ".
int Ver(Motor& motor, char** textos, int n) {
  for (int i = 0; i < n; ++i) {
    std::vector<std::string> fichas;
    std::string cp, ficha;
    if (!pronuncia::ParaCp1252(textos[i], cp)) return 1;
    for (std::istringstream e(cp); e >> ficha;) fichas.push_back(ficha);
    std::cout << textos[i] << "\t" << pronuncia::LinhaDaFrase(motor.Frase(fichas)) << "\n";
  }
  return 0;
}

int Uso() {
  std::cerr << "uso: pronuncia regras REGRAS.rgr PORTUG.exc LISTA [--ajuste] [--passo N] [--mostrar]\n"
               "     pronuncia motor PORTUG.nrl PORTUG.exc LISTA [--ajuste] [--passo N] [--mostrar]\n"
               "     pronuncia cobertura PORTUG.nrl PORTUG.exc LISTA [PORTUG.dfn]\n"
               "     pronuncia difones PORTUG.nrl PORTUG.exc SAIDA.dfn LISTA...\n"
               "     pronuncia ver PORTUG.nrl PORTUG.exc TEXTO...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Uso();  // every mode takes at least three files or texts
  std::string modo = argv[1];
  Opcoes op;
  for (int i = 5; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--ajuste") op.conjunto = pronuncia::Conjunto::kAjuste;
    else if (a == "--mostrar") op.mostrar = true;
    else if (a == "--passo" && i + 1 < argc) op.passo = std::max(1, std::atoi(argv[++i]));
    else if (modo == "regras" || modo == "motor") return Uso();
  }
  try {
    if (modo == "regras") {
      Regras regras(argv[2], argv[3]);
      return Medir(std::ref(regras), argv[4], op, true);
    }
    Motor motor(argv[2], argv[3]);
    if (modo == "motor") return Medir(std::ref(motor), argv[4], op, false);
    if (modo == "ver") return Ver(motor, argv + 4, argc - 4);
    if (modo == "cobertura") return Cobertura(motor, argv[4], argc > 5 ? argv[5] : nullptr);
    if (modo == "difones" && argc >= 6) return GravarDifones(motor, argv[4], {argv + 5, argv + argc});
    return Uso();
  } catch (const std::exception& e) {
    std::cerr << "pronuncia: " << e.what() << "\n";
    return 1;
  }
}
