// Soak: a thousand headless games, each driven by a random key script from a
// fixed seed (letters, digits, symbols, every named key, chords with Ctrl,
// Alt and Shift, Braille-style key downs and ups, pauses, and Ctrl+Break in
// one game in ten). Every game must end by itself with 0 or 255 in time.
// Then one game of hundreds of rounds, whose memory, read from outside
// while it plays, must not grow from round to round.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "apoio.h"

extern char** environ;

namespace {

constexpr int kPartidas = 1000;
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

// Starts the game headless on the configuration of `talvenDir`, with the key
// script, the log and the output in `dir`; -1 when it cannot start.
pid_t Lancar(const apoio::DiretorioTemporario& dir, const std::string& talvenDir) {
  const std::string binario = MIRTALAN_BINARIO;
  std::vector<std::string> ambiente = {"TALVEN_DIR=" + talvenDir, "TALVEN_TELA=nenhuma",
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
  return erro == 0 ? pid : -1;
}

// The exit code of a game, or none when it had to be killed at `limite`;
// `enquanto` runs every 2 ms while the game plays.
template <typename Acao>
std::optional<int> Esperar(pid_t pid, std::chrono::steady_clock::time_point limite, Acao enquanto) {
  if (pid < 0) return std::nullopt;
  int estado = 0;
  while (waitpid(pid, &estado, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limite) {
      kill(pid, SIGKILL);
      waitpid(pid, &estado, 0);
      return std::nullopt;
    }
    enquanto();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

std::optional<int> Jogar(const apoio::DiretorioTemporario& dir) {
  return Esperar(Lancar(dir, MIRTALAN_DADOS), std::chrono::steady_clock::now() + kPrazo, [] {});
}

std::string UltimasLinhas(const std::string& texto) {
  std::vector<std::string> linhas = apoio::Linhas(texto);
  std::string r;
  for (size_t i = linhas.size() > 20 ? linhas.size() - 20 : 0; i < linhas.size(); ++i) r += linhas[i] + "\n";
  return r;
}

TEST(ResistenciaTest, AThousandRandomGamesEndCleanly) {
  std::mt19937 gerador(20261211);
  int interrompidas = 0;
  for (int i = 0; i < kPartidas; ++i) {
    apoio::DiretorioTemporario dir;
    const std::string roteiro = Roteiro(gerador, i % 10 == 0);
    apoio::EscreverArquivo(dir / "teclas", roteiro);
    const std::optional<int> codigo = Jogar(dir);
    ASSERT_TRUE(codigo.has_value()) << "partida " << i << " não terminou a tempo; fim do diário:\n"
                                    << UltimasLinhas(apoio::LerArquivo(dir / "diario")) << "roteiro:\n"
                                    << roteiro;
    ASSERT_TRUE(*codigo == 0 || *codigo == 255) << "partida " << i << " terminou com " << *codigo << "\n"
                                                << apoio::LerArquivo(dir / "saida") << "roteiro:\n"
                                                << roteiro;
    interrompidas += *codigo == 255;
  }
  std::printf("%d partidas, %d terminadas com 255\n", kPartidas, interrompidas);
}

// The rounds begun so far, counted in the log as the game writes it.
class ContadorDeRodadas {
 public:
  explicit ContadorDeRodadas(std::filesystem::path diario) : diario_(std::move(diario)) {}
  int Ler() {
    std::ifstream f(diario_, std::ios::binary);
    f.seekg(lido_);
    std::string novo(std::istreambuf_iterator<char>(f), {});
    lido_ += std::streamoff(novo.size());
    resto_ += novo;
    // Only whole lines: the last one may still be written.
    const size_t fim = resto_.rfind('\n');
    if (fim == std::string::npos) return rodadas_;
    for (size_t i = resto_.find(" palavra "); i < fim; i = resto_.find(" palavra ", i + 1)) ++rodadas_;
    resto_.erase(0, fim + 1);
    return rodadas_;
  }

 private:
  std::filesystem::path diario_;
  std::streamoff lido_ = 0;
  std::string resto_;
  int rodadas_ = 0;
};

// Anonymous memory is what a leak grows: the resident part (RssAnon) where
// the leaked blocks were written, the data segment (VmData) even where not.
// The pages of code and files a late path reads first are left out.
struct Memoria {
  long residenteKb = 0, dadosKb = 0;
};

// The memory of a running process; zeros once it has ended.
Memoria MemoriaDe(pid_t pid) {
  Memoria m;
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  for (std::string l; std::getline(f, l);) {
    if (l.rfind("RssAnon:", 0) == 0) m.residenteKb = std::stol(l.substr(8));
    if (l.rfind("VmData:", 0) == 0) m.dadosKb = std::stol(l.substr(7));
  }
  return m;
}

// One game of 600 rounds on a list whose words all hold S, O, L and A, so
// that each kind of round ends where its keys say: won after a repeated
// letter, Enter and a digit; hanged by eight misses; given up after an
// arrow. After the first hundred rounds every word, message and path has
// been met, and the process's memory stays where it is: a leak of a few
// hundred bytes a round adds the tolerance over the 400 rounds between the
// two windows compared.
TEST(ResistenciaTest, HundredsOfRoundsInOneGameDoNotGrow) {
  constexpr int kRodadas = 600, kJanela = 100;
  constexpr long kToleranciaKb = 64;
  apoio::DiretorioTemporario dir;
  apoio::EscreverArquivo(dir / "sola.pal", "SOLA\nASSOLA\nSALAO\n");
  apoio::EscreverArquivo(dir / "TALVEN.INI", "[MIRTALAN]\nDIRMIRTALAN=" MIRTALAN_DADOS "/jogo\nARQPALAVRAS=" +
                                                 (dir / "sola.pal").string() + "\n" +
                                                 apoio::LerArquivo(MIRTALAN_DADOS "/TALVEN.INI"));
  const char* const rodadas[] = {"ss<Enter>1ola", "bcdefghi", "o<Up>b<Esc>"};
  std::string roteiro;
  for (int i = 0; i < kRodadas; ++i) roteiro += std::string(rodadas[i % 3]) + (i + 1 < kRodadas ? "s" : "n");
  apoio::EscreverArquivo(dir / "teclas", roteiro);

  const pid_t pid = Lancar(dir, dir.caminho().string());
  ContadorDeRodadas contador(dir / "diario");
  // The highest of each window, and how many samples it had.
  Memoria antes, depois;
  int amostrasAntes = 0, amostrasDepois = 0;
  auto guardar = [](Memoria& janela, const Memoria& m, int& amostras) {
    janela.residenteKb = std::max(janela.residenteKb, m.residenteKb);
    janela.dadosKb = std::max(janela.dadosKb, m.dadosKb);
    ++amostras;
  };
  const std::optional<int> codigo = Esperar(pid, std::chrono::steady_clock::now() + std::chrono::minutes(10), [&] {
    const Memoria m = MemoriaDe(pid);
    const int rodada = contador.Ler();
    if (m.residenteKb == 0) return;
    if (rodada > kJanela && rodada <= 2 * kJanela) guardar(antes, m, amostrasAntes);
    // The last round is left out: the farewell and the shut-down follow it.
    if (rodada > kRodadas - kJanela && rodada < kRodadas) guardar(depois, m, amostrasDepois);
  });
  ASSERT_EQ(codigo, 0) << apoio::LerArquivo(dir / "saida");
  ASSERT_EQ(contador.Ler(), kRodadas) << "o roteiro saiu do passo das rodadas";
  ASSERT_GT(amostrasAntes, 0);
  ASSERT_GT(amostrasDepois, 0);
  std::printf("rodadas %d a %d: %ld kB residentes, %ld kB de dados (%d amostras); "
              "rodadas %d a %d: %ld kB, %ld kB (%d amostras)\n",
              kJanela + 1, 2 * kJanela, antes.residenteKb, antes.dadosKb, amostrasAntes, kRodadas - kJanela + 1,
              kRodadas - 1, depois.residenteKb, depois.dadosKb, amostrasDepois);
  EXPECT_LE(depois.residenteKb, antes.residenteKb + kToleranciaKb);
  EXPECT_LE(depois.dadosKb, antes.dadosKb + kToleranciaKb);
}

}  // namespace
