// Soak: a thousand headless games, each driven by a random key script from a
// fixed seed (letters, digits, symbols, every named key, chords with Ctrl,
// Alt and Shift, Braille-style key downs and ups, pauses, and Ctrl+Break in
// one game in ten). Every game must end by itself with 0 or 255 in time,
// and the last games must not need more memory than the first ones.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "apoio.h"

extern char** environ;

namespace {

constexpr int kPartidas = 1000, kAmostraDeMemoria = 100;
constexpr auto kPrazo = std::chrono::seconds(60);

const std::vector<std::string> kNomeadas = {
    "Enter", "Esc",  "Space", "Tab",    "Backspace", "Up",    "Down", "Left", "Right", "Home", "End",  "PgUp",
    "PgDn",  "Insert", "Delete", "Pause", "lt", "F1",  "F2",   "F3",   "F4",    "F5",   "F6",   "F7",   "F8",
    "F9",    "F10",  "F11",   "F12"};

// One random key script of 50 to 600 items.
std::string Roteiro(std::mt19937& gerador, bool comBreak) {
  auto ate = [&](int n) { return int(gerador() % unsigned(n)); };
  const std::string simbolos = "!@#$%&*()-_=+[]{};:'\",./?\\|~^`";
  const int itens = 50 + ate(551);
  const int breakEm = comBreak ? ate(itens) : -1;
  std::string r;
  for (int i = 0; i < itens; ++i) {
    if (i == breakEm) {
      r += "<Ctrl+Break>";
      continue;
    }
    switch (ate(8)) {
      case 0:
      case 1: r += char('a' + ate(26)); break;
      case 2: r += char('A' + ate(26)); break;
      case 3: r += ate(2) ? char('0' + ate(10)) : simbolos[size_t(ate(int(simbolos.size())))]; break;
      case 4: r += "<" + kNomeadas[size_t(ate(int(kNomeadas.size())))] + ">"; break;
      case 5: {
        // A chord: any mix of modifiers on a named key, a letter or a digit.
        std::string tecla = ate(2) ? kNomeadas[size_t(ate(int(kNomeadas.size())))]
                                   : std::string(1, ate(2) ? char('A' + ate(26)) : char('0' + ate(10)));
        std::string mods;
        if (ate(2)) mods += "Ctrl+";
        if (ate(2)) mods += "Alt+";
        if (ate(2) || mods.empty()) mods += "Shift+";
        r += "<" + mods + tecla + ">";
        break;
      }
      case 6: {
        // Key downs and ups of letters, as Braille chords are typed.
        char letra = "fdsjkl"[ate(6)];
        r += std::string("<down:") + letra + "><up:" + letra + ">";
        break;
      }
      case 7: r += "<pause:" + std::to_string(50 + ate(2951)) + ">"; break;
    }
  }
  return r;
}

struct Fim {
  std::optional<int> codigo;  // none: killed after the time limit
  long memoriaKb = 0;
};

Fim Jogar(const apoio::DiretorioTemporario& dir) {
  const std::string binario = MIRTALAN_BINARIO;
  std::vector<std::string> ambiente = {"TALVEN_DIR=" MIRTALAN_DADOS, "TALVEN_TELA=nenhuma",
                                       "TALVEN_TECLAS=" + (dir / "teclas").string(),
                                       "TALVEN_DIARIO=" + (dir / "diario").string()};
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("TALVEN_", 0) != 0) ambiente.push_back(v);
  }
  std::vector<char*> env;
  for (std::string& v : ambiente) env.push_back(v.data());
  env.push_back(nullptr);
  std::string nome = binario;
  char* argv[] = {nome.data(), nullptr};
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_addopen(&acoes, 1, (dir / "saida").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&acoes, 1, 2);
  pid_t pid = -1;
  int erro = posix_spawn(&pid, binario.c_str(), &acoes, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&acoes);
  Fim fim;
  if (erro != 0) return fim;
  const auto limite = std::chrono::steady_clock::now() + kPrazo;
  int estado = 0;
  rusage uso{};
  while (wait4(pid, &estado, WNOHANG, &uso) == 0) {
    if (std::chrono::steady_clock::now() > limite) {
      kill(pid, SIGKILL);
      wait4(pid, &estado, 0, &uso);
      return fim;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  fim.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  fim.memoriaKb = uso.ru_maxrss;
  return fim;
}

std::string UltimasLinhas(const std::string& texto) {
  std::vector<std::string> linhas = apoio::Linhas(texto);
  std::string r;
  for (size_t i = linhas.size() > 20 ? linhas.size() - 20 : 0; i < linhas.size(); ++i) r += linhas[i] + "\n";
  return r;
}

TEST(ResistenciaTest, AThousandRandomGamesEndCleanlyWithoutGrowing) {
  std::mt19937 gerador(20261211);
  std::vector<long> memoria;
  int interrompidas = 0;
  for (int i = 0; i < kPartidas; ++i) {
    apoio::DiretorioTemporario dir;
    const std::string roteiro = Roteiro(gerador, i % 10 == 0);
    apoio::EscreverArquivo(dir / "teclas", roteiro);
    const Fim fim = Jogar(dir);
    ASSERT_TRUE(fim.codigo.has_value()) << "partida " << i << " não terminou a tempo; fim do diário:\n"
                                         << UltimasLinhas(apoio::LerArquivo(dir / "diario")) << "roteiro:\n"
                                         << roteiro;
    ASSERT_TRUE(*fim.codigo == 0 || *fim.codigo == 255)
        << "partida " << i << " terminou com " << *fim.codigo << "\n"
        << apoio::LerArquivo(dir / "saida") << "roteiro:\n"
        << roteiro;
    memoria.push_back(fim.memoriaKb);
    interrompidas += *fim.codigo == 255;
  }
  const long primeiras = *std::max_element(memoria.begin(), memoria.begin() + kAmostraDeMemoria);
  const long ultimas = *std::max_element(memoria.end() - kAmostraDeMemoria, memoria.end());
  std::printf("%d partidas, %d terminadas com 255; pico de memoria: primeiras %ld kB, ultimas %ld kB\n", kPartidas,
              interrompidas, primeiras, ultimas);
  // The peak of a process varies by a few pages from run to run (where the
  // libraries land, which pages a path touches): 1% is that noise, well
  // below what a leak in a game of hundreds of keys would add.
  EXPECT_LE(ultimas, primeiras + primeiras / 100) << "pico de memória das primeiras partidas " << primeiras << " kB, das últimas "
                                << ultimas << " kB";
}

}  // namespace
