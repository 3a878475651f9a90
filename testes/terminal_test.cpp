// The real game on the terminal screen, inside a tmux server of the test's
// own: keys typed with send-keys, the screen read with capture-pane, and the
// terminal checked after the game has gone (modes as stty shows them, the
// alternate screen left). Skips itself where tmux is missing. Every wait is
// bounded; the tmux server is killed in the teardown whatever happened.
// MIRTALAN_CAPTURA names a directory to keep the captured screens in.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "apoio.h"

namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

// What a command prints on standard output.
std::string Saida(const std::string& comando) {
  std::string texto;
  if (FILE* p = popen(comando.c_str(), "r")) {
    char bloco[4096];
    for (size_t n; (n = fread(bloco, 1, sizeof bloco, p)) > 0;) texto.append(bloco, n);
    pclose(p);
  }
  return texto;
}

bool TmuxInstalado() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// The clock and the audio out under the terminal, as arguments of env(1).
// On the virtual clock with captured sound the game speaks in no time and
// waits only for keys; the real time is kept where the test is about it.
const std::string kTempoVirtual = "TALVEN_RELOGIO=virtual TALVEN_AUDIO=capturado";
const std::string kTempoReal = "TALVEN_RELOGIO=estavel TALVEN_AUDIO=sdl SDL_AUDIODRIVER=dummy";

class TerminalTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxInstalado()) GTEST_SKIP() << "tmux não está instalado; este teste precisa dele: apt-get install tmux";
    apoio::EscreverArquivo(dir / "mirtalan.pal", "SOL\nSOL\n");
    // No status line: the pane is the whole 80 x 25 window.
    apoio::EscreverArquivo(dir / "tmux.conf",
                           "set -g status off\nset -g default-terminal tmux-256color\nset -g escape-time 0\n");
  }

  void TearDown() override {
    if (TmuxInstalado()) Tmux("kill-server");
  }

  // The build's TALVEN.INI with `trocas` (text, replacement) applied and
  // `extra` before it: only the first section of a name counts.
  void EscreverIni(const std::string& extra = "",
                   const std::vector<std::pair<std::string, std::string>>& trocas = {}) {
    std::string ini = apoio::LerArquivo(MIRTALAN_DADOS "/TALVEN.INI");
    for (const auto& [de, para] : trocas) {
      const size_t onde = ini.find(de);
      if (onde == std::string::npos) ADD_FAILURE() << "o TALVEN.INI do build nao tem " << de;
      else ini.replace(onde, de.size(), para);
    }
    apoio::EscreverArquivo(dir / "TALVEN.INI", "[MIRTALAN]\nDIRMIRTALAN=" MIRTALAN_DADOS "/jogo\nARQPALAVRAS=" +
                                                   (dir / "mirtalan.pal").string() + "\n" + extra + ini);
  }

  std::string Tmux(const std::string& argumentos) const {
    return Saida("tmux -u -S '" + (dir / ("tmux" + std::to_string(servidor_) + ".sock")).string() + "' " +
                 argumentos + " 2>>'" +
                 (dir / "tmux.log").string() + "'");
  }

  // The game in a pane of the given size. The pane's shell notes the
  // terminal's modes before and after, and the game's exit code, then stays.
  // `tela` chooses the screen and `tempo` the clock and audio out, as arguments of env(1).
  void Iniciar(int colunas, int linhas, const std::string& tela = "TALVEN_TELA=terminal",
               const std::string& tempo = kTempoVirtual) {
    const std::string d = dir.caminho().string();
    apoio::EscreverArquivo(dir / "jogar.sh",
                           "cd '" + d + "'\nstty -a >antes\necho ANTES DO JOGO\n"
                           "env " + tela + " " + tempo + " TALVEN_DIR='" + d + "' TALVEN_DIARIO=diario "
                           "LC_ALL=C.UTF-8 " MIRTALAN_BINARIO " 2>erros\n"
                           "echo $? >codigo.tmp && mv codigo.tmp codigo\nstty -a >depois\n"
                           "echo DEPOIS DO JOGO\nexec sleep 600\n");
    Tmux("-f '" + (dir / "tmux.conf").string() + "' new-session -d -x " + std::to_string(colunas) + " -y " +
         std::to_string(linhas) + " 'sh " + d + "/jogar.sh'");
  }

  // The pane's text, one string per row, trailing blanks removed.
  std::vector<std::string> Tela(bool cores = false) {
    const std::string texto = Tmux(std::string("capture-pane -p") + (cores ? " -e" : "") + " -t 0");
    if (const char* copia = std::getenv("MIRTALAN_CAPTURA"); copia && *copia)
      apoio::EscreverArquivo(std::string(copia) + "/" + testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 "-" + std::to_string(++capturas_) + ".txt",
                             texto);
    return apoio::Linhas(texto);
  }

  // Waits until some row of the pane holds `texto`.
  std::optional<std::vector<std::string>> EsperarNaTela(const std::string& texto, std::chrono::seconds prazo) {
    for (auto limite = Relogio::now() + prazo; Relogio::now() < limite; std::this_thread::sleep_for(50ms)) {
      std::vector<std::string> tela = Tela();
      for (const std::string& l : tela)
        if (l.find(texto) != std::string::npos) return tela;
    }
    return std::nullopt;
  }

  void Teclar(const std::string& teclas) { Tmux("send-keys -t 0 " + teclas); }

  std::vector<std::string> Diario() const { return apoio::EventosDoDiario(dir / "diario"); }
  int Ocorrencias(const std::string& evento) const { return apoio::Ocorrencias(dir / "diario", evento); }
  bool EsperarNoDiario(const std::string& evento, int vezes, std::chrono::milliseconds prazo) const {
    return apoio::EsperarNoDiario(dir / "diario", evento, vezes, prazo);
  }

  // The keys the game read since the `depois`-th event of the log.
  std::vector<std::string> TeclasLidas(size_t depois) const {
    std::vector<std::string> e = Diario(), teclas;
    for (size_t i = depois; i < e.size(); ++i)
      if (e[i].rfind("tecla ", 0) == 0) teclas.push_back(e[i].substr(6));
    return teclas;
  }

  std::optional<int> EsperarCodigo(std::chrono::seconds prazo) {
    for (auto limite = Relogio::now() + prazo; Relogio::now() < limite; std::this_thread::sleep_for(50ms)) {
      const std::string codigo = apoio::LerArquivo(dir / "codigo");
      if (!codigo.empty()) return std::stoi(codigo);
    }
    return std::nullopt;
  }

  // The game asks for a letter for the n-th time.
  bool Pergunta(int n) { return EsperarNoDiario("PlayNamedSound JGQUELET", n, 40s); }

  // The game process: the only child of the pane's shell.
  pid_t PidDoJogo() {
    const std::string shell = Tmux("display -p -t 0 '#{pane_pid}'");
    for (auto limite = Relogio::now() + 10s; Relogio::now() < limite; std::this_thread::sleep_for(50ms)) {
      const std::string filhos =
          apoio::LerArquivo("/proc/" + std::to_string(std::stoi(shell)) + "/task/" +
                            std::to_string(std::stoi(shell)) + "/children");
      if (!filhos.empty()) return pid_t(std::stoi(filhos));
    }
    return -1;
  }

  // The terminal's modes as stty shows them, without the size on the first line.
  std::string Modos(const std::string& arquivo) const {
    const std::string stty = apoio::LerArquivo(dir / arquivo);
    return stty.substr(std::min(stty.find('\n'), stty.size()));
  }

  // The terminal as the game found it: same modes, normal screen with the
  // shell's text back (tmux rewraps it when the pane was resized), cursor shown.
  void ConferirRestauro(bool redimensionado = false) {
    EXPECT_TRUE(EsperarNaTela("DEPOIS DO JOGO", 10s)) << Relatorio();
    EXPECT_NE(Modos("antes"), "");
    EXPECT_EQ(Modos("depois"), Modos("antes")) << "stty -a mudou";
    EXPECT_EQ(Tmux("display -p -t 0 '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}'"), "0 1 0\n");
    std::vector<std::string> tela = Tela();
    ASSERT_FALSE(tela.empty());
    if (!redimensionado) {
      EXPECT_EQ(tela[0], "ANTES DO JOGO") << "a tela do shell não voltou";
    }
  }

  // The rows the game left in the terminal, between the shell's two lines.
  std::vector<std::string> DeixadoNoTerminal() {
    std::vector<std::string> tela = Tela(), deixado;
    auto antes = std::find(tela.begin(), tela.end(), "ANTES DO JOGO");
    auto depois = std::find(tela.begin(), tela.end(), "DEPOIS DO JOGO");
    if (antes < depois) deixado.assign(antes + 1, depois);
    return deixado;
  }

  std::string Relatorio() const {
    return "\n--- diário ---\n" + apoio::LerArquivo(dir / "diario") + "--- erros ---\n" +
           apoio::LerArquivo(dir / "erros") + "--- tmux ---\n" + apoio::LerArquivo(dir / "tmux.log");
  }

  apoio::DiretorioTemporario dir;
  int servidor_ = 0;  // names the tmux server's socket
  int capturas_ = 0;
};

TEST_F(TerminalTest, PlaysAWholeRoundAndLeavesTheTerminalAsItWas) {
  EscreverIni();
  Iniciar(80, 25);
  ASSERT_TRUE(Pergunta(1)) << Relatorio();
  EXPECT_EQ(Tmux("display -p -t 0 '#{alternate_on}'"), "1\n") << "o jogo não usa a tela alternativa";
  auto tela = EsperarNaTela("Que letra ?", 10s);
  ASSERT_TRUE(tela) << Relatorio();
  ASSERT_EQ(tela->size(), 25u);
  EXPECT_EQ((*tela)[0].substr(0, 49).find("JOGO DA MIRTALAN"), 0u);
  // The hidden word's three dots, then the question; the caret (the
  // terminal's cursor) waits right after it.
  EXPECT_EQ((*tela)[2].substr(0, 19), "...  -> Que letra ?");
  EXPECT_EQ(Tmux("display -p -t 0 '#{cursor_x} #{cursor_y}'"), "20 2\n");
  // The empty gallows from column 50: its top bar, nothing of the body yet.
  EXPECT_EQ((*tela)[0].substr(49, 25), "       XXXXXXXXXXXXXXXX");
  EXPECT_EQ((*tela)[4].substr(49), "                   \\\\XX");

  // The gallows' blue background is a colour of the terminal's.
  std::vector<std::string> comCores = Tela(true);
  EXPECT_NE(comCores[0].find("48;5;21m"), std::string::npos) << comCores[0];

  // A wrong letter draws the head.
  Teclar("a");
  ASSERT_TRUE(EsperarNoDiario("PlayNamedSound JGCABECA", 1, 20s)) << Relatorio();
  ASSERT_TRUE(Pergunta(2)) << Relatorio();
  tela = EsperarNaTela("| O O |", 10s);
  ASSERT_TRUE(tela) << "a cabeça não foi desenhada" << Relatorio();
  EXPECT_EQ((*tela)[3].substr(49, 11), "      *****");
  EXPECT_EQ((*tela)[4].substr(49, 12), "     {     }");
  EXPECT_EQ((*tela)[2].substr(0, 21), "...  -> Que letra ? A");
  EXPECT_EQ((*tela)[3].substr(0, 23), "Desenhei a cabecinha...");

  for (int i = 0; i < 3; ++i) {
    Teclar(std::string(1, "sol"[i]));
    if (i < 2) {
      ASSERT_TRUE(Pergunta(3 + i)) << Relatorio();
    }
  }
  ASSERT_TRUE(EsperarNoDiario("PlayNamedSound JGDENOVO", 1, 40s)) << Relatorio();
  tela = EsperarNaTela("Quer jogar de novo (s/n) ?", 10s);
  ASSERT_TRUE(tela) << Relatorio();
  // Each guess echoed after its question, the word filling in, the ending.
  const std::vector<std::string> esperadas = {"...  -> Que letra ? S", "S..  -> Que letra ? O",
                                              "SO.  -> Que letra ? L", "SOL",
                                              "Parabens !  Era essa palavra mesmo.", "A palavra era: SOL", "",
                                              "Quer jogar de novo (s/n) ?"};
  for (size_t i = 0; i < esperadas.size(); ++i) {
    std::string linha = (*tela)[4 + i].substr(0, 49);
    EXPECT_EQ(linha.substr(0, linha.find_last_not_of(' ') + 1), esperadas[i]) << "linha " << 5 + i;
  }

  // A key during the question may be thrown away; "n" until it is taken.
  std::optional<int> codigo;
  for (auto limite = Relogio::now() + 30s; !codigo && Relogio::now() < limite;) {
    Teclar("n");
    codigo = EsperarCodigo(1s);
  }
  ASSERT_TRUE(codigo) << "o jogo não terminou com \"n\"" << Relatorio();
  EXPECT_EQ(*codigo, 0) << Relatorio();
  EXPECT_EQ(Ocorrencias("PlayNamedSound JGTCHAU"), 1);
  EXPECT_GT(Ocorrencias("bloco"), 0) << "o som não foi capturado";
  ConferirRestauro();
}

// Each key the terminal sends reaches the game as the bytes the window gives.
TEST_F(TerminalTest, KeysReachTheGameAsPcKeyCodes) {
  EscreverIni();
  Iniciar(80, 25);
  ASSERT_TRUE(Pergunta(1)) << Relatorio();
  struct Caso {
    const char* teclas;  // for send-keys
    std::vector<std::string> bytes;
  };
  // Each is an answer the game takes and then asks again: function and
  // arrow keys and Enter repeat the letters, the others are not letters.
  const Caso casos[] = {
      {"F10", {"0", "68"}},      {"C-F10", {"0", "103"}}, {"Up", {"0", "72"}},     {"C-Up", {"0", "113"}},
      {"NPage", {"0", "81"}},    {"Enter", {"13"}},       {"-l ç", {"231"}},       {"-l 7", {"55"}},
      {"BSpace", {"8"}},         {"C-a", {"1"}},          {"Tab", {"9"}},          {"F1", {"0", "59"}},
      {"M-Left", {"0", "75"}},
      // Alt+A is a system key that queues nothing, as in the window; read
      // as Esc and "a" it would give the round up.
      {"M-a Enter", {"13"}},
  };
  int perguntas = 1;
  for (const Caso& c : casos) {
    const size_t antes = Diario().size();
    Teclar(c.teclas);
    ASSERT_TRUE(Pergunta(++perguntas)) << c.teclas << Relatorio();
    EXPECT_EQ(TeclasLidas(antes), c.bytes) << c.teclas;
  }
  // Esc gives up: the word is shown and the replay question comes.
  const size_t antes = Diario().size();
  Teclar("Escape");
  ASSERT_TRUE(EsperarNoDiario("PlayNamedSound JGDESIS", 1, 20s)) << Relatorio();
  EXPECT_EQ(TeclasLidas(antes), std::vector<std::string>{"27"});
  // The replay question waits with the caret; Ctrl+C is the break key.
  ASSERT_TRUE(EsperarNoDiario("PlayNamedSound JGDENOVO", 1, 40s)) << Relatorio();
  Teclar("C-c");
  std::optional<int> codigo = EsperarCodigo(10s);
  ASSERT_TRUE(codigo) << "Ctrl+C não terminou o jogo" << Relatorio();
  EXPECT_EQ(*codigo, 255);
  ConferirRestauro();
}

TEST_F(TerminalTest, TooSmallATerminalSaysSoUntilItGrows) {
  EscreverIni();
  Iniciar(60, 20);
  // The game goes on underneath, up to its first question.
  ASSERT_TRUE(Pergunta(1)) << Relatorio();
  auto tela = EsperarNaTela("O terminal tem 60 colunas", 10s);
  ASSERT_TRUE(tela) << Relatorio();
  // Broken at blanks, so rows join with one.
  std::string texto;
  for (const std::string& l : *tela) texto += l + " ";
  EXPECT_NE(texto.find("O terminal tem 60 colunas e 20 linhas; o jogo precisa de 80 colunas e 25 linhas."),
            std::string::npos)
      << texto;
  EXPECT_EQ(texto.find("MIRTALAN"), std::string::npos) << "o jogo foi desenhado num terminal pequeno demais";

  Tmux("resize-window -t 0 -x 80 -y 25");
  tela = EsperarNaTela("Que letra ?", 10s);
  ASSERT_TRUE(tela) << "o jogo não apareceu depois de o terminal crescer" << Relatorio();
  EXPECT_EQ((*tela)[0].substr(0, 16), "JOGO DA MIRTALAN");
  EXPECT_EQ((*tela)[0].substr(49, 25), "       XXXXXXXXXXXXXXXX");
  for (const std::string& l : *tela) EXPECT_EQ(l.find("precisa de"), std::string::npos) << l;

  Tmux("resize-window -t 0 -x 79 -y 25");
  ASSERT_TRUE(EsperarNaTela("O terminal tem 79 colunas e 25 linhas;", 10s)) << Relatorio();
  Teclar("C-c");
  std::optional<int> codigo = EsperarCodigo(10s);
  ASSERT_TRUE(codigo) << Relatorio();
  EXPECT_EQ(*codigo, 255);
  ConferirRestauro(true);
}

// A crash, or a request to end from outside, still gives the terminal back.
// The first comes in real time, while the question is being said.
TEST_F(TerminalTest, SignalsLeaveTheTerminalAsItWas) {
  struct Caso {
    int sinal;
    int codigo;  // as the shell reports it
    const std::string& tempo;
  };
  // Asked to end, the game leaves through its pump like a closed window;
  // crashed, it dies of the signal.
  EscreverIni();
  for (const Caso& c : {Caso{SIGTERM, 255, kTempoReal}, Caso{SIGHUP, 255, kTempoVirtual},
                        Caso{SIGSEGV, 128 + SIGSEGV, kTempoVirtual}, Caso{SIGABRT, 128 + SIGABRT, kTempoVirtual}}) {
    SCOPED_TRACE(strsignal(c.sinal));
    // A server of its own each time: one being killed may still take a
    // client that connects at once.
    if (servidor_ > 0) Tmux("kill-server");
    ++servidor_;
    std::remove((dir / "codigo").c_str());
    std::remove((dir / "diario").c_str());
    // Under AddressSanitizer the crash is the signal's, not a report's.
    Iniciar(80, 25, "TALVEN_TELA=terminal ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0\"", c.tempo);
    ASSERT_TRUE(Pergunta(1)) << Relatorio();
    const pid_t jogo = PidDoJogo();
    ASSERT_GT(jogo, 0);
    kill(jogo, c.sinal);
    std::optional<int> codigo = EsperarCodigo(10s);
    ASSERT_TRUE(codigo) << Relatorio();
    EXPECT_EQ(*codigo, c.codigo);
    ConferirRestauro();
  }
}

// Chords need key releases; the terminal says so and takes plain keys.
// In real time: the notice shows while the greeting is said.
TEST_F(TerminalTest, BrailleModeIsRefusedOnceOnTheScreen) {
  EscreverIni("[BRAILLE]\nMODO=1\n");
  Iniciar(80, 25, "TALVEN_TELA=terminal", kTempoReal);
  auto tela = EsperarNaTela("O modo Braille de seis teclas não funciona", 30s);
  ASSERT_TRUE(tela) << Relatorio();
  EXPECT_EQ((*tela)[1], "num terminal; o jogo segue no teclado comum.");
  EXPECT_EQ((*tela)[2].substr(0, 16), "JOGO DA MIRTALAN");
  ASSERT_TRUE(Pergunta(1)) << Relatorio();
  const size_t antes = Diario().size();
  Teclar("f");
  ASSERT_TRUE(Pergunta(2)) << Relatorio();
  EXPECT_EQ(TeclasLidas(antes), std::vector<std::string>{"102"}) << "a letra não chegou como tecla comum";
  Teclar("C-c");
  ASSERT_TRUE(EsperarCodigo(10s)) << Relatorio();
}

// The phonetic engine's prosody file missing: its message box is written to
// the terminal and holds the game until Enter.
TEST_F(TerminalTest, MessageBoxWaitsForEnterInTheTerminal) {
  const std::string motor = (dir / "motor").string();
  std::filesystem::create_directories(motor);
  for (const char* arquivo : {"portug.nrl", "portug.exc", "portug.abr", "portug.dfn", "mirvoz"})
    std::filesystem::copy_file(MIRTALAN_DADOS "/motor/" + std::string(arquivo), motor + "/" + arquivo);
  std::filesystem::copy_file(MIRTALAN_DADOS "/TALVEN.REG", dir / "TALVEN.REG");
  EscreverIni("[SERVFALA]\nTIPOSAPI=3\n", {{"SAPI=N", "SAPI=S"}, {"DIR=@/motor", "DIR=" + motor}});
  Iniciar(80, 25, "TALVEN_TELA=terminal");
  auto tela = EsperarNaTela("Tecle Enter para continuar.", 30s);
  ASSERT_TRUE(tela) << Relatorio();
  EXPECT_EQ((*tela)[1], "mirtalan: Configuração da prosódia não foi achada");
  EXPECT_EQ(Ocorrencias("PlayNamedSound JGINIC"), 0) << "o jogo seguiu sem esperar";
  Teclar("Enter");
  ASSERT_TRUE(EsperarNaTela("JOGO DA MIRTALAN", 30s)) << Relatorio();
  Teclar("C-c");
  ASSERT_TRUE(EsperarCodigo(10s)) << Relatorio();
  ConferirRestauro();
}

// A word-list error ends the game with its message on the screen; the
// message stays in the terminal after it is restored, to be read there.
TEST_F(TerminalTest, AWordListErrorStaysInTheTerminalAfterTheGame) {
  apoio::EscreverArquivo(dir / "mirtalan.pal", "SOL\nS L\n");
  EscreverIni();
  Iniciar(80, 25);
  std::optional<int> codigo = EsperarCodigo(40s);
  ASSERT_TRUE(codigo) << Relatorio();
  EXPECT_EQ(*codigo, 0);
  ConferirRestauro();
  const std::vector<std::string> esperado = {"JOGO DA MIRTALAN", "", "Em MIRTALAN.PAL, um erro na linha 2",
                                             "O programa foi cancelado."};
  EXPECT_EQ(DeixadoNoTerminal(), esperado) << Relatorio();
}

// No sound device: the game plays on in silence and the notice is written
// to the terminal after the game, also when standard error goes elsewhere.
// Ctrl+C is no error, so nothing of the game's text is left.
TEST_F(TerminalTest, WithoutASoundDeviceTheTerminalSaysSoAfterTheGame) {
  EscreverIni();
  Iniciar(80, 25, "TALVEN_TELA=terminal", "TALVEN_RELOGIO=virtual TALVEN_AUDIO=sdl SDL_AUDIODRIVER=semdispositivo");
  ASSERT_TRUE(Pergunta(1)) << Relatorio();
  Teclar("C-c");
  std::optional<int> codigo = EsperarCodigo(10s);
  ASSERT_TRUE(codigo) << Relatorio();
  EXPECT_EQ(*codigo, 255);
  ConferirRestauro();
  const std::vector<std::string> deixado = DeixadoNoTerminal();
  ASSERT_EQ(deixado.size(), 1u) << Relatorio();
  EXPECT_EQ(deixado[0].rfind("mirtalan: sem saída de som (", 0), 0u) << deixado[0];
}

// With no graphical display, a game started in a terminal plays there;
// started elsewhere it still asks for the window, as before.
TEST_F(TerminalTest, WithoutADisplayTheGameChoosesTheTerminalItRunsIn) {
  EscreverIni();
  const std::string semTela = "-u TALVEN_TELA -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
  Iniciar(80, 25, semTela);
  ASSERT_TRUE(Pergunta(1)) << Relatorio();
  ASSERT_TRUE(EsperarNaTela("Que letra ?", 10s)) << Relatorio();
  Teclar("C-c");
  ASSERT_TRUE(EsperarCodigo(10s)) << Relatorio();
  EXPECT_EQ(apoio::LerArquivo(dir / "erros"),
            "mirtalan: sem tela gráfica; o jogo vai usar este terminal (TALVEN_TELA=terminal)\n");
  ConferirRestauro();

  const std::string foraDoTerminal = "cd '" + dir.caminho().string() + "' && env " + semTela +
                                     " TALVEN_DIR=. " MIRTALAN_BINARIO " </dev/null >fora 2>&1";
  const int estado = std::system(foraDoTerminal.c_str());
  EXPECT_EQ(WEXITSTATUS(estado), 1);
  EXPECT_NE(apoio::LerArquivo(dir / "fora").find("mirtalan: não foi possível abrir a janela"), std::string::npos)
      << apoio::LerArquivo(dir / "fora");
}

}  // namespace
