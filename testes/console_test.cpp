// The console's screen model, key queue, Braille chords, line input and
// signal tones, on the headless platform.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "apoio.h"
#include "apoio_bmp.h"
#include "console/console.h"
#include "plataforma/diario.h"
#include "plataforma/nenhuma/roteiro.h"

namespace {

using testing::ElementsAre;

// Fixture that points the headless platform at files in its own temporary folder through
// environment variables: configuration, journal, final screen and key script. `dir` is declared
// before the variables that use its path, and the variables before `plataforma` and `console`, so
// members are built in that order and torn down in reverse.
class ConsoleTest : public testing::Test {
 protected:
  // Each test may write its own TALVEN.INI before the console is created.
  // Keys of `roteiro` arrive one by one as the console waits for them.
  void Iniciar(const std::string& ini = "", const std::string& roteiro = "") {
    // Both files are written even when empty, and before the platform is created, so that the
    // platform and console find this test's configuration and script rather than none.
    apoio::EscreverArquivo(dir / "TALVEN.INI", ini);
    apoio::EscreverArquivo(dir / "teclas", roteiro);
    // The console keeps a reference to this platform, so the platform must outlive it; TearDown
    // and TelaDesenhada release them in that order.
    plataforma = plataforma::CriarPlataformaNenhuma();
    plataforma::diario::Abrir(&plataforma->relogio());
    console = std::make_unique<console::Console>(*plataforma);
  }
  void TearDown() override {
    // The console goes first because it was built on `*plataforma`; resetting an already null
    // pointer after TelaDesenhada is harmless.
    console.reset();
    plataforma.reset();
    plataforma::diario::Fechar();
  }

  // Delivers the messages of a key script and lets the console handle them.
  void Teclar(const std::string& roteiro) {
    // Pauses in the script are ignored here: every item's messages are posted at once and
    // KeyWaiting then lets the console take them all. A bad script ends only this helper through
    // ASSERT_TRUE, so the test goes on with nothing posted.
    std::vector<plataforma::ItemRoteiro> itens;
    std::string erro;
    ASSERT_TRUE(plataforma::LerRoteiro(roteiro, itens, erro)) << erro;
    for (const auto& item : itens)
      for (const auto& m : item.mensagens) plataforma->janela().PostarMensagem(m);
    console->KeyWaiting();
  }

  // Rows are 1-based here while Caractere takes 0-based column and row. Trailing blanks are cut;
  // on a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is "".
  std::string Linha(int linha) const {
    std::string s;
    for (int c = 0; c < console::kColunas; ++c) s += char(console->Caractere(c, linha - 1));
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }

  std::vector<std::string> Diario(const std::string& tipo) const {
    // Each journal line is a first field, a space, then the entry; only the entry is kept, and it
    // is kept when it starts with `tipo`. So "tom " keeps "tom 800 Hz ..." but drops "tom-fim".
    std::vector<std::string> r;
    for (const std::string& l : apoio::Linhas(apoio::LerArquivo(dir / "diario"))) {
      std::string e = l.substr(l.find(' ') + 1);
      if (e.rfind(tipo, 0) == 0) r.push_back(e);
    }
    return r;
  }

  // What was drawn on the headless screen, read after the platform is gone.
  std::vector<std::string> TelaDesenhada() {
    // The headless screen file is read only after the platform is gone. The console is null
    // afterwards, so a test must not use it once this has run.
    console.reset();
    plataforma.reset();
    return apoio::Linhas(apoio::LerArquivo(dir / "tela"));
  }

  apoio::DiretorioTemporario dir;
  apoio::Variavel talvenDir{"TALVEN_DIR", dir.caminho().string()};
  apoio::Variavel diario{"TALVEN_DIARIO", (dir / "diario").string()};
  apoio::Variavel telaFinal{"TALVEN_TELA_FINAL", (dir / "tela").string()};
  apoio::Variavel teclas{"TALVEN_TECLAS", (dir / "teclas").string()};
  std::unique_ptr<plataforma::Plataforma> plataforma;
  std::unique_ptr<console::Console> console;
};

// 49 characters fill a 49-column window and leave the cursor at column 50 on row 1; only the next
// character, B, wraps to row 2 and leaves the cursor at column 2.
TEST_F(ConsoleTest, WrapHappensWhenTheCharacterAfterTheLastColumnArrives) {
  Iniciar();
  console->EnsureConsole();
  console->SetTextWindow(1, 1, 49, 25);
  console->Write(std::string(49, 'A'));
  EXPECT_EQ(console->CursorColumn(), 50);
  EXPECT_EQ(console->CursorRow(), 1);
  console->Write("B");
  EXPECT_EQ(Linha(1), std::string(49, 'A'));
  EXPECT_EQ(Linha(2), "B");
  EXPECT_EQ(console->CursorColumn(), 2);
}

// Scrolling moves only the text window, by copying pixels (LENTO=S) or by
// repainting; both must leave on screen exactly what the buffers hold.
class RolagemTest : public ConsoleTest, public testing::WithParamInterface<const char*> {};

TEST_P(RolagemTest, ScrollsOnlyTheTextWindow) {
  Iniciar(std::string("[VIDEO]\nLENTO=") + GetParam() + "\n");
  console->ClearWindow();
  console->MoveCursor(60, 1);
  console->Write("FORA");
  console->SetTextWindow(1, 1, 49, 25);
  for (int i = 1; i <= 26; ++i) console->WriteLine("linha " + std::to_string(i));
  EXPECT_EQ(Linha(1).substr(0, 7), "linha 3");
  // Columns 8 to 49 of row 1 must be blank: a scrolled line leaves no trace of the longer text
  // that stood there.
  EXPECT_EQ(Linha(1).substr(7, 42), std::string(42, ' '));
  EXPECT_EQ(Linha(24), "linha 26");
  EXPECT_EQ(Linha(25), "");
  EXPECT_EQ(Linha(1).substr(59), "FORA");
  std::vector<std::string> buffer;
  for (int l = 1; l <= 25; ++l) buffer.push_back(Linha(l));
  std::vector<std::string> tela = TelaDesenhada();
  ASSERT_EQ(tela.size(), 25u);
  // Each drawn row, its trailing blanks cut, must match the console's buffer, whichever scrolling
  // mode ran.
  for (int l = 0; l < 25; ++l) EXPECT_EQ(tela[l].substr(0, tela[l].find_last_not_of(' ') + 1), buffer[l]) << l;
}

INSTANTIATE_TEST_SUITE_P(Modos, RolagemTest, testing::Values("N", "S"));

TEST_F(ConsoleTest, MessageBoxesAreLoggedAndGoToStandardErrorHeadless) {
  Iniciar();
  testing::internal::CaptureStderr();
  // The Windows-1252 text must reach standard error as UTF-8 ending in a newline, and reach the
  // journal as a "mensagem" entry.
  plataforma->MostrarMensagem("Configura\xE7\xE3o da pros\xF3" "dia n\xE3o foi achada");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Configura\xC3\xA7\xC3\xA3o da pros\xC3\xB3" "dia n\xC3\xA3o foi achada\n");
  EXPECT_THAT(Diario("mensagem"), ElementsAre("mensagem Configura\xC3\xA7\xC3\xA3o da pros\xC3\xB3" "dia n\xC3\xA3o foi achada"));
}

TEST_F(ConsoleTest, BackspaceAndControlBytes) {
  Iniciar();
  // A backspace at column 1 stays at column 1; in "ABC\bD" it steps back one cell so D overwrites
  // C.
  console->Write("\b");
  EXPECT_EQ(console->CursorColumn(), 1);
  console->Write("ABC\bD");
  EXPECT_EQ(Linha(1), "ABD");
  // Tab and the other control bytes change nothing; 13 returns to column 1.
  std::string controles;
  for (int b : {0, 1, 2, 3, 4, 5, 6, 9, 11, 12, 14, 20, 26, 27, 31}) controles += char(b);
  console->Write(controles);
  EXPECT_EQ(Linha(1), "ABD");
  EXPECT_EQ(console->CursorColumn(), 4);
  // The carriage return moves to column 1 and x overwrites A; the bell only leaves one "bipe" in
  // the journal.
  console->Write("\rx\a");
  EXPECT_EQ(Linha(1), "xBD");
  EXPECT_EQ(console->CursorColumn(), 2);
  EXPECT_THAT(Diario("bipe"), ElementsAre("bipe"));
  EXPECT_EQ(TelaDesenhada()[0].substr(0, 4), "xBD ");
}

TEST_F(ConsoleTest, MoveCursorClampsToTheTextWindow) {
  Iniciar();
  console->SetTextWindow(1, 1, 49, 25);
  struct {
    int x, y, coluna, linha;
  } casos[] = {{200, 0, 49, 1}, {-5, 99, 1, 25}, {10, 3, 10, 3}};
  for (auto c : casos) {
    console->MoveCursor(c.x, c.y);
    EXPECT_EQ(console->CursorColumn(), c.coluna);
    EXPECT_EQ(console->CursorRow(), c.linha);
  }
}

TEST_F(ConsoleTest, TextWindowsOutsideTheScreenAreClamped) {
  Iniciar();
  console->ClearWindow();
  // The window is cut to the 80 x 25 screen, so 81 characters wrap after 80.
  console->SetTextWindow(0, -3, 200, 90);
  console->Write(std::string(81, 'x'));
  EXPECT_EQ(Linha(1), std::string(80, 'x'));
  EXPECT_EQ(Linha(2), "x");
  // Edges that cross: a window of one cell, which scrolls in place.
  console->SetTextWindow(70, 5, 10, 2);
  console->Write("abc");
  EXPECT_EQ(Linha(5).substr(69), "c");
  EXPECT_EQ(Linha(6), "");
  console->ClearWindow();
  EXPECT_EQ(Linha(5), "");
}

// The attribute is background times 16 plus foreground: 2 * 16 + 7 = 0x27, so the empty CORLETRA
// leaves foreground 7; after SetBackground(1) the written cell holds 0x17. TABCORES sets entry 1
// to 4 and stops at "4x", so entry 2 keeps 2 and "9" is never read.
TEST_F(ConsoleTest, ColoursFromTheConfiguration) {
  Iniciar("[VIDEO]\nCORFUNDO=2\nCORLETRA=\nTABCORES=0,4x,9\n");
  console->EnsureConsole();
  EXPECT_EQ(console->TextAttr(), 0x27);
  EXPECT_EQ(console->ColourMap()[1], 4);
  EXPECT_EQ(console->ColourMap()[2], 2);  // reading stopped at "4x"
  console->SetBackground(1);
  console->Write("Z");
  EXPECT_EQ(console->Atributo(0, 0), 0x17);
  EXPECT_EQ(console::CorDaPaleta(16), (plataforma::Cor{0, 0, 0}));
  EXPECT_EQ(console::CorDaPaleta(5), (plataforma::Cor{142, 0, 142}));
}

TEST_F(ConsoleTest, FixedColoursIgnoreSetBackground) {
  // With CORESFIXAS on, SetBackground(1) leaves the attribute at 0x0F.
  Iniciar("[VIDEO]\nCORESFIXAS=s\n");
  console->SetBackground(1);
  EXPECT_EQ(console->TextAttr(), 0x0F);
}

// The headless platform, with the window request kept for the test to read.
class PlataformaQueGuardaOPedido : public plataforma::Plataforma {
 public:
  // `base_` is declared before `janela_`, so the headless platform exists when `janela_` takes its
  // window; swapping the two members would read a null pointer.
  PlataformaQueGuardaOPedido() : base_(plataforma::CriarPlataformaNenhuma()), janela_(base_->janela()) {}
  plataforma::Janela& janela() override { return janela_; }
  plataforma::Relogio& relogio() override { return base_->relogio(); }
  plataforma::SaidaAudio& audio() override { return base_->audio(); }
  const char* nome() const override { return "guarda-pedido"; }
  // The message box is dropped, so this platform writes nothing to standard error.
  void CaixaDeMensagem(std::string_view) override {}
  const plataforma::PedidoJanela& pedido() const { return janela_.pedido; }

 private:
  // Forwards every call to the headless window; Criar also keeps a copy of the request for
  // `pedido()`.
  struct Janela : plataforma::Janela {
    explicit Janela(plataforma::Janela& b) : base(b) {}
    plataforma::Janela& base;
    plataforma::PedidoJanela pedido;
    void AreaDeTrabalho(int& l, int& a) override { base.AreaDeTrabalho(l, a); }
    plataforma::Metricas Criar(const plataforma::PedidoJanela& p) override {
      pedido = p;
      return base.Criar(p);
    }
    void Destruir() override { base.Destruir(); }
    bool Criada() const override { return base.Criada(); }
    void DefinirTitulo(std::string_view t) override { base.DefinirTitulo(t); }
    bool Ativa() const override { return base.Ativa(); }
    bool LongeDoRodape(int m) const override { return base.LongeDoRodape(m); }
    void DesenharTexto(int x, int y, const uint8_t* b, int n, plataforma::Cor f, plataforma::Cor c) override {
      base.DesenharTexto(x, y, b, n, f, c);
    }
    void RolarParaCima(int x, int y, int l, int a, int dy, plataforma::Cor c) override {
      base.RolarParaCima(x, y, l, a, dy, c);
    }
    void MostrarCaret(int x, int y, int l, int a) override { base.MostrarCaret(x, y, l, a); }
    void EsconderCaret() override { base.EsconderCaret(); }
    bool BuscarMensagem(plataforma::Mensagem& m) override { return base.BuscarMensagem(m); }
    void EsperarMensagem(bool t) override { base.EsperarMensagem(t); }
    void PostarMensagem(const plataforma::Mensagem& m) override { base.PostarMensagem(m); }
  };
  std::unique_ptr<plataforma::Plataforma> base_;
  Janela janela_;
};

// The headless desktop is 1024 x 768 pixels: 13 x 29 cells by default.
TEST_F(ConsoleTest, CellSizeOfZeroOrEmptyComesFromTheScreenAndOthersAreBounded) {
  // Empty, zero and non-numeric values take the size from the screen, 13 x 29; others are bounded
  // to 4..64 wide and 6..128 high, so 1 x 2 becomes 4 x 6 and 65 x 129 becomes 64 x 128. An
  // overflowing width also ends at 64.
  struct {
    std::string largura, altura;
    int larguraPedida, alturaPedida;
  } casos[] = {
      {"", "", 13, 29}, {"0", "0", 13, 29}, {"x", " ", 13, 29}, {"8", "16", 8, 16},
      {"1", "2", 4, 6}, {"65", "129", 64, 128}, {"99999999999", "64", 64, 64},
  };
  // An empty key script, since these consoles are built without Iniciar.
  apoio::EscreverArquivo(dir / "teclas", "");
  for (const auto& c : casos) {
    apoio::EscreverArquivo(dir / "TALVEN.INI",
                           "[VIDEO]\nLARGURALETRA=" + c.largura + "\nALTURALETRA=" + c.altura + "\n");
    PlataformaQueGuardaOPedido guarda;
    {
      console::Console consoleDoCaso(guarda);
      consoleDoCaso.EnsureConsole();
    }
    EXPECT_EQ(guarda.pedido().larguraLetra, c.larguraPedida) << "LARGURALETRA=" << c.largura;
    EXPECT_EQ(guarda.pedido().alturaLetra, c.alturaPedida) << "ALTURALETRA=" << c.altura;
  }
}

TEST_F(ConsoleTest, LongTitlesAreCut) {
  Iniciar();
  console->EnsureConsole();
  // The two blanks around the title are dropped, and 150 characters are cut to 140 followed by
  // "...".
  console->SetConsoleTitle("  " + std::string(150, 't') + "  ");
  EXPECT_EQ(Diario("titulo").back(), "titulo " + std::string(140, 't') + "...");
}

// Keys typed in the window and the bytes they queue.
struct CasoTecla {
  const char* roteiro;
  std::string bytes;
};

// Lets gtest print a case as its script instead of raw bytes.
void PrintTo(const CasoTecla& caso, std::ostream* os) { *os << caso.roteiro; }

class TeclaTest : public ConsoleTest, public testing::WithParamInterface<CasoTecla> {};

TEST_P(TeclaTest, QueuesPcCodes) {
  Iniciar();
  Teclar(GetParam().roteiro);
  EXPECT_EQ(console->KeyQueue(), GetParam().bytes) << GetParam().roteiro;
}

using std::string_literals::operator""s;

// Extended keys queue a 0 byte and then a code, hence the `s` literals: a plain C string would end
// at that 0. Ctrl+Delete queues the same pair as Delete, and Alt with a letter or digit queues
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Codigos, TeclaTest,
    testing::Values(CasoTecla{"A", "A"}, CasoTecla{"\xE7", "\xE7"}, CasoTecla{"<Enter>", "\r"},
                    CasoTecla{"<Ctrl+Enter>", "\n"}, CasoTecla{"<Backspace>", "\b"},
                    CasoTecla{"<Ctrl+Backspace>", "\x7F"}, CasoTecla{"<Esc>", "\x1B"}, CasoTecla{"<Tab>", "\t"},
                    CasoTecla{"<Ctrl+C>", "\x03"}, CasoTecla{"<Up>", "\0\x48"s}, CasoTecla{"<Ctrl+Up>", "\0\x71"s},
                    CasoTecla{"<Shift+Insert>", "\0\xFE"s}, CasoTecla{"<Ctrl+Insert>", "\0\xFF"s},
                    CasoTecla{"<Insert>", "\0\x52"s}, CasoTecla{"<Delete>", "\0\x53"s},
                    CasoTecla{"<Ctrl+Delete>", "\0\x53"s}, CasoTecla{"<PgUp>", "\0\x49"s},
                    CasoTecla{"<Ctrl+PgUp>", "\0\x84"s}, CasoTecla{"<Ctrl+End>", "\0\x75"s},
                    CasoTecla{"<F1>", "\0\x3B"s}, CasoTecla{"<F12>", "\0\x46"s}, CasoTecla{"<Ctrl+F1>", "\0\x5E"s},
                    CasoTecla{"<Ctrl+F12>", "\0\x69"s}, CasoTecla{"<Ctrl+Alt+A>", "\0\x1E"s},
                    CasoTecla{"<Ctrl+Alt+Z>", "\0\x2C"s}, CasoTecla{"<Ctrl+Alt+0>", "\0\x81"s},
                    CasoTecla{"<Ctrl+Alt+9>", "\0\x80"s}, CasoTecla{"<Alt+Left>", "\0\x4B"s},
                    // Alt with a letter is a system key, left to the system while
                    // Ctrl+Break handling is on.
                    CasoTecla{"<Alt+A>", ""}, CasoTecla{"<Alt+5>", ""}));

TEST_F(ConsoleTest, AFullQueueDropsWholeKeys) {
  Iniciar();
  // The queue holds 64 bytes, so the 65th x is dropped.
  Teclar(std::string(65, 'x'));
  EXPECT_EQ(console->KeyQueue(), std::string(64, 'x'));
  console->NextKey();
  // After NextKey 63 bytes remain; <Up> needs two, 65 > 64, so both are dropped rather than half a
  // key, while the one-byte "y" still fits.
  Teclar("<Up>");
  EXPECT_EQ(console->KeyQueue(), std::string(63, 'x'));
  Teclar("y");
  EXPECT_EQ(console->KeyQueue().back(), 'y');
  // The journal holds exactly one "tecla" entry, for byte 120, which is the code of x.
  EXPECT_THAT(Diario("tecla"), ElementsAre("tecla 120"));
}

TEST_F(ConsoleTest, CtrlBreakEndsTheProgramWithCode255) {
  Iniciar();
  try {
    // Ending the program is a thrown FimDoPrograma; ADD_FAILURE is reached only when nothing is
    // thrown.
    Teclar("<Ctrl+Break>");
    ADD_FAILURE() << "the program did not end";
  } catch (const plataforma::FimDoPrograma& fim) {
    EXPECT_EQ(fim.codigo, 255);
  }
}

TEST_F(ConsoleTest, AQuitMessageEndsTheProgramWithCode255) {
  Iniciar();
  console->EnsureConsole();
  // The quit message is posted ahead of time and taken during the pause, which then throws code
  // 255.
  console->PostMessage(plataforma::WM_QUIT);
  try {
    console->PauseMs(10);
    ADD_FAILURE() << "the program did not end";
  } catch (const plataforma::FimDoPrograma& fim) {
    EXPECT_EQ(fim.codigo, 255);
  }
}

TEST_F(ConsoleTest, CloseButtonEndsTheProgramWithCodeZero) {
  Iniciar();
  try {
    Teclar("<close>");
    ADD_FAILURE() << "the program did not end";
  } catch (const plataforma::FimDoPrograma& fim) {
    EXPECT_EQ(fim.codigo, 0);
    // The close button also destroys the window before the exception reaches the test.
    EXPECT_FALSE(console->Criada());
  }
}

// Braille chords: F D S J K L are dots 1 to 6, the space bar joins a chord.
struct CasoBraille {
  int modo;
  std::string roteiro;
  std::string bytes;
};

void PrintTo(const CasoBraille& caso, std::ostream* os) { *os << caso.modo << " " << caso.roteiro; }

class BrailleTest : public ConsoleTest, public testing::WithParamInterface<CasoBraille> {};

TEST_P(BrailleTest, ChordsTypeCells) {
  Iniciar("[BRAILLE]\nMODO=" + std::to_string(GetParam().modo) + "\n");
  console->EnsureConsole();
  Teclar(GetParam().roteiro);
  EXPECT_EQ(console->KeyQueue(), GetParam().bytes) << GetParam().roteiro;
}

// With F D S J K L as dots 1 to 6, S J K L are dots 3, 4, 5, 6; kMaiuscula is dots 4 and 6, and kC
// dots 1 and 4. Each chord releases every key it pressed.
constexpr const char* kNumero = "<down:S><down:J><down:K><down:L><up:S><up:J><up:K><up:L>";
constexpr const char* kMaiuscula = "<down:J><down:L><up:J><up:L>";
constexpr const char* kA = "<down:F><up:F>";
constexpr const char* kB = "<down:F><down:D><up:F><up:D>";
constexpr const char* kC = "<down:F><down:J><up:J><up:F>";
constexpr const char* kEspaco = "<down:Space><up:Space>";

// Joins script pieces into one script, in the order given.
std::string Junta(std::initializer_list<const char*> partes) {
  std::string r;
  for (const char* p : partes) r += p;
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Acordes, BrailleTest,
    testing::Values(CasoBraille{1, kB, "b"}, CasoBraille{1, "a", " "}, CasoBraille{1, kEspaco, " "},
                    CasoBraille{1, "<down:F><down:D><up:F>", ""}, CasoBraille{1, "<down:D><down:S><up:D><up:S>", "\x3B"},
                    CasoBraille{1, "<down:F><down:J><down:K><down:L><up:F><up:J><up:K><up:L>", "\xF4"},
                    CasoBraille{1, Junta({kNumero, kA}), "#a"},
                    CasoBraille{1, "<down:Space><down:F><down:D><up:F><up:D><up:Space>", "\x02"},
                    CasoBraille{1, "<Up>", "\0\x48"s}, CasoBraille{1, "<Ctrl+F>", "\x06"},
                    CasoBraille{2, Junta({kNumero, kA, kB}), "12"},
                    CasoBraille{2, Junta({kNumero, kA, kEspaco, kA}), "1 a"},
                    CasoBraille{2, Junta({kNumero, "<down:K><up:K>", kA}), "~a"},
                    CasoBraille{2, Junta({kMaiuscula, kC, kA}), "Ca"},
                    CasoBraille{2, Junta({kMaiuscula, kMaiuscula, kC, kA}), "CA"},
                    CasoBraille{2, Junta({kMaiuscula, kMaiuscula, kC, kEspaco, kA}), "C a"},
                    CasoBraille{2, Junta({kMaiuscula, "<Up>", kA}), "\0\x48"s "a"}));

TEST_F(ConsoleTest, BrailleModeSwitchesWithTheirTones) {
  Iniciar();
  console->EnsureConsole();
  // Setting the mode already in force sounds no tone.
  console->SetBrailleMode(0);
  EXPECT_TRUE(Diario("tom").empty());
  // Mode 3 is taken as 1.
  console->SetBrailleMode(3);
  EXPECT_EQ(console->BrailleMode(), 1);
  Teclar("<Ctrl+Alt+F11>");
  EXPECT_EQ(console->BrailleMode(), 2);
  Teclar("<Ctrl+Alt+F12>");
  EXPECT_EQ(console->BrailleMode(), 0);
  std::vector<std::string> tons;
  // Only the part up to " Hz" is compared, so the rest of each tone entry may vary; five tones in
  // all, each with its own "tom-fim" entry.
  for (const std::string& t : Diario("tom ")) tons.push_back(t.substr(0, t.find(" Hz") + 3));
  EXPECT_THAT(tons, ElementsAre("tom 800 Hz", "tom 1600 Hz", "tom 800 Hz", "tom 400 Hz", "tom 100 Hz"));
  EXPECT_EQ(Diario("tom-fim").size(), 5u);
}

TEST_F(ConsoleTest, ConfiguredBrailleModeSoundsAtCreation) {
  Iniciar("[BRAILLE]\nMODO=2\n");
  console->EnsureConsole();
  EXPECT_EQ(console->BrailleMode(), 2);
  // A mode set in the configuration sounds its two tones when the console is created.
  EXPECT_EQ(Diario("tom ").size(), 2u);
}

TEST_F(ConsoleTest, ToneImageIsASquareWaveThatDoesNotDrift) {
  Iniciar();
  console->PlayTone(800);
  const std::vector<uint8_t>& t = console->ToneImage();
  // Reads a little-endian 32-bit field of the WAV header at byte `i`.
  auto u32 = [&](size_t i) { return t[i] | t[i + 1] << 8 | t[i + 2] << 16 | uint32_t(t[i + 3]) << 24; };
  // 11025 div 800 = 13 samples a period; cycle k starts at floor(k * 11025 / 800).
  ASSERT_EQ(t.size(), 44u + 10969u);
  EXPECT_EQ(std::string(t.begin(), t.begin() + 4), "RIFF");
  // The RIFF size is the data size plus the 36 header bytes after that field; sample rate and data
  // size follow at bytes 24 and 40.
  EXPECT_EQ(u32(4), 10969u + 36);
  EXPECT_EQ(u32(24), 11025u);
  EXPECT_EQ(u32(40), 10969u);
  // The first period: 6 samples at 96, 7 at 160, then the next cycle starts at 96 on sample 13.
  EXPECT_EQ(std::vector<uint8_t>(t.begin() + 44, t.begin() + 44 + 14),
            (std::vector<uint8_t>{96, 96, 96, 96, 96, 96, 160, 160, 160, 160, 160, 160, 160, 96}));
  // 795 * 11025 / 800 = 10956.09, so cycle 795 starts at sample 10956; adding 13 per cycle would
  // put it at 10335, which is why starts are computed from k. The length 10969 is floor(796 *
  // 11025 / 800), and the last sample is 128.
  EXPECT_EQ(t[44 + 10956], 96);  // cycle 795 starts at 10956
  EXPECT_EQ(t.back(), 128);
  console->StopTone();
  EXPECT_TRUE(console->ToneImage().empty());
}

TEST_F(ConsoleTest, ReadLineEditsOneLine) {
  Iniciar();
  // Backspace removes c; the expected line shows F1 adding ";" and Esc leaving the line unchanged.
  Teclar("abc<Backspace>d<F1><Esc><Enter>");
  uint8_t buffer[128];
  int n = console->ReadLine(buffer, sizeof buffer);
  // ReadLine returns the byte count; the line ends with CR LF, is echoed on row 1, and leaves the
  // cursor on row 2.
  EXPECT_EQ(std::string(buffer, buffer + n), "abd;\r\n");
  EXPECT_EQ(Linha(1), "abd;");
  EXPECT_EQ(console->CursorRow(), 2);
}

TEST_F(ConsoleTest, LinesReadFromTheStreamKeepAtMost126Characters) {
  Iniciar("", std::string(130, 'x') + "<Enter>");
  std::string linha;
  std::getline(console->Entrada(), linha);
  // Of 130 characters 126 are kept; getline removes the '\n' but leaves the '\r'.
  EXPECT_EQ(linha, std::string(126, 'x') + "\r");
  // Characters beyond the limit are not echoed either.
  EXPECT_EQ(Linha(1), std::string(80, 'x'));
  EXPECT_EQ(Linha(2), std::string(46, 'x'));
}

TEST_F(ConsoleTest, TextStreamWritesLongStatementsWithWrapping) {
  Iniciar();
  console->EnsureConsole();
  console->SetTextWindow(1, 1, 49, 25);
  std::string texto;
  for (int i = 0; i < 300; ++i) texto += char('a' + i % 26);
  console->Saida() << texto << std::flush;
  // 300 characters in a 49-column window fill six rows, 6 * 49 = 294, and the last 6 go on row 7;
  // WriteLine then moves to row 8, column 1.
  for (int l = 0; l < 6; ++l) EXPECT_EQ(Linha(l + 1).substr(0, 49), texto.substr(size_t(l) * 49, 49)) << l;
  EXPECT_EQ(Linha(7).substr(0, 49), texto.substr(294));
  console->WriteLine();
  EXPECT_EQ(console->CursorRow(), 8);
  EXPECT_EQ(console->CursorColumn(), 1);
}

TEST_F(ConsoleTest, TextStreamReadsEditedLines) {
  Iniciar();
  Teclar("sim<Enter>");
  std::string linha;
  std::getline(console->Entrada(), linha);
  EXPECT_EQ(linha, "sim\r");
}

TEST_F(ConsoleTest, PictureIsLoadedShownAndHiddenAndARefusedFileKeepsThePreviousOne) {
  Iniciar();
  console->EnsureConsole();
  // Without a picture, showing and hiding do nothing.
  console->ShowPicture(1, 2);
  console->HidePicture();
  EXPECT_FALSE(console->LoadPicture((dir / "nenhuma.bmp").string()));
  EXPECT_EQ(console->LarguraFigura(), 0);

  // A 30 x 20 picture of one colour is loaded; the 124-byte header and the 1 GiB file must both be
  // refused while it stays loaded.
  apoio::EscreverArquivo(dir / "boa.bmp", apoio::BmpLiso(30, 20, 0xFFFF00).Bytes());
  apoio::Bmp v5 = apoio::BmpLiso(10, 10, 0xFF0000);
  v5.cabecalho = 124;
  apoio::EscreverArquivo(dir / "v5.bmp", v5.Bytes());
  // Larger than any picture that is taken: refused before it is read (sparse, so it costs no disk).
  apoio::EscreverArquivo(dir / "enorme.bmp", apoio::BmpLiso(1, 1, 0).Bytes());
  // Grows the file to 1 GiB after writing, so the size check meets a file that still begins with a
  // valid BMP header.
  std::filesystem::resize_file(dir / "enorme.bmp", uintmax_t(1) << 30);
  ASSERT_TRUE(console->LoadPicture((dir / "boa.bmp").string()));
  console->ShowPicture(-5, 7);
  EXPECT_FALSE(console->LoadPicture((dir / "v5.bmp").string()));
  EXPECT_FALSE(console->LoadPicture((dir / "enorme.bmp").string()));
  EXPECT_EQ(console->LarguraFigura(), 30);
  EXPECT_EQ(console->AlturaFigura(), 20);
  console->HidePicture();
  // Hiding twice logs only one HidePicture, since the second call has no picture left.
  console->HidePicture();
  EXPECT_EQ(console->LarguraFigura(), 0);
  const std::string d = dir.caminho().string();
  EXPECT_THAT(Diario("LoadPicture"), ElementsAre("LoadPicture " + d + "/nenhuma.bmp recusada: ausente",
                                                 "LoadPicture " + d + "/boa.bmp 30x20",
                                                 "LoadPicture " + d + "/v5.bmp recusada: cabecalho de 124 bytes, nao de 40",
                                                 "LoadPicture " + d + "/enorme.bmp recusada: arquivo grande demais"));
  EXPECT_THAT(Diario("ShowPicture"), ElementsAre("ShowPicture -5 7 30x20"));
  EXPECT_THAT(Diario("HidePicture"), ElementsAre("HidePicture"));
}

// The headless window is 640 x 400 pixels. AMPLIF's first character AND 7
// is the factor; 0 ("0", "8" or an empty value) stands for the default 2.
struct CasoLupa {
  const char* amplif;  // null: no key
  std::vector<std::string> lupa;
};

class LupaTest : public ConsoleTest, public testing::WithParamInterface<CasoLupa> {};

TEST_P(LupaTest, ZoomsAtThePointerWhileTheRightButtonIsHeld) {
  const CasoLupa& c = GetParam();
  Iniciar(c.amplif ? std::string("[VIDEO]\nAMPLIF=") + c.amplif + "\n" : "");
  console->EnsureConsole();
  // A move before the button and a release after it change nothing.
  Teclar("<move:10,10><rdown:300,200><move:640,400><move:0,0><rup><move:50,50><rup>");
  std::vector<std::string> esperado = c.lupa;
  esperado.push_back("lupa-fim");
  EXPECT_EQ(Diario("lupa"), esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Fatores, LupaTest,
    testing::Values(CasoLupa{nullptr, {"lupa 150 100 320 200", "lupa 320 200 320 200", "lupa 0 0 320 200"}},
                    CasoLupa{"2", {"lupa 150 100 320 200", "lupa 320 200 320 200", "lupa 0 0 320 200"}},
                    CasoLupa{"3x", {"lupa 200 134 213 133", "lupa 427 267 213 133", "lupa 0 0 213 133"}},
                    CasoLupa{"7", {"lupa 258 172 91 57", "lupa 549 343 91 57", "lupa 0 0 91 57"}},
                    CasoLupa{"9", {"lupa 0 0 640 400", "lupa 0 0 640 400", "lupa 0 0 640 400"}},
                    CasoLupa{"0", {"lupa 150 100 320 200", "lupa 320 200 320 200", "lupa 0 0 320 200"}},
                    CasoLupa{"8", {"lupa 150 100 320 200", "lupa 320 200 320 200", "lupa 0 0 320 200"}},
                    CasoLupa{"", {"lupa 150 100 320 200", "lupa 320 200 320 200", "lupa 0 0 320 200"}}));

TEST_F(ConsoleTest, TextWrittenWhileTheMagnifierIsOnReachesTheBufferAndTheScreen) {
  Iniciar();
  console->ClearWindow();
  // Right button held: the text is written while the magnifier is on, and after release it must
  // appear both in the buffer and in the final screen file.
  Teclar("<rdown:100,100>");
  console->Write("ESCRITO COM A LUPA");
  Teclar("<rup>");
  EXPECT_EQ(Linha(1), "ESCRITO COM A LUPA");
  EXPECT_EQ(TelaDesenhada().at(0).substr(0, 18), "ESCRITO COM A LUPA");
}

TEST(RoteiroTest, MouseItemsCarryThePointerPosition) {
  std::vector<plataforma::ItemRoteiro> itens;
  std::string erro;
  // Coordinates reach 65535, and item names are matched without regard to case, as <RUP> shows.
  ASSERT_TRUE(plataforma::LerRoteiro("<rdown:12,34><move:0,65535><RUP>", itens, erro)) << erro;
  ASSERT_EQ(itens.size(), 3u);
  const plataforma::Mensagem &desce = itens[0].mensagens.at(0), &move = itens[1].mensagens.at(0),
                             &sobe = itens[2].mensagens.at(0);
  EXPECT_EQ(desce.codigo, plataforma::WM_RBUTTONDOWN);
  EXPECT_EQ(std::pair(desce.x, desce.y), std::pair(12, 34));
  EXPECT_EQ(move.codigo, plataforma::WM_MOUSEMOVE);
  EXPECT_EQ(std::pair(move.x, move.y), std::pair(0, 65535));
  EXPECT_EQ(sobe.codigo, plataforma::WM_RBUTTONUP);
}

TEST(RoteiroTest, MalformedScriptsAreRejectedWithTheItem) {
  struct {
    const char* texto;
    // Missing '>' reports the position of '<' counted from 1; coordinates must be two numbers in
    // 0..65535, and anything else is an unknown item.
    const char* erro;
  } casos[] = {{"ab<Foo>", "item desconhecido <Foo>"},
               {"<pause:x>", "item desconhecido <pause:x>"},
               {"<Ctrl+F13>", "item desconhecido <Ctrl+F13>"},
               {"a<Enter", "'<' sem '>' na posicao 2"},
               {"<rdown:12>", "item desconhecido <rdown:12>"},
               {"<move:-1,5>", "item desconhecido <move:-1,5>"},
               {"<move:1,65536>", "item desconhecido <move:1,65536>"},
               {"<rdown:1,2,3>", "item desconhecido <rdown:1,2,3>"}};
  for (auto c : casos) {
    std::vector<plataforma::ItemRoteiro> itens;
    std::string erro;
    EXPECT_FALSE(plataforma::LerRoteiro(c.texto, itens, erro)) << c.texto;
    EXPECT_EQ(erro, c.erro);
  }
}

TEST(RoteiroTest, PausesApplyToTheNextItemOnly) {
  std::vector<plataforma::ItemRoteiro> itens;
  std::string erro;
  // The pause belongs to b only; the newline yields no item, so a, b, c and <close> make four.
  ASSERT_TRUE(plataforma::LerRoteiro("a<pause:250>b\nc<close>", itens, erro));
  ASSERT_EQ(itens.size(), 4u);
  EXPECT_FALSE(itens[0].pausa);
  EXPECT_EQ(itens[1].pausa, 250u);
  EXPECT_FALSE(itens[2].pausa);
  EXPECT_EQ(itens[3].mensagens.at(0).codigo, plataforma::WM_CLOSE);
}

// The screen's defaults: a pause passes at once, and the wait for a message
// moves the clock to the end of the captured block and hands it back.
TEST(PlataformaTest, HeadlessRunsOnTheVirtualClockWithCapturedSound) {
  // An empty TALVEN_TECLAS gives the headless platform no key script. The empty clock and audio
  // names must behave like "virtual" and "capturado".
  apoio::Variavel semTeclas("TALVEN_TECLAS", "");
  for (const plataforma::Escolha& escolha :
       {plataforma::Escolha{"nenhuma", "", ""}, plataforma::Escolha{"nenhuma", "virtual", "capturado"}}) {
    std::unique_ptr<plataforma::Plataforma> p = plataforma::CriarPlataforma(escolha);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->nome(), "nenhuma");
    // On the virtual clock a 5-second sleep returns at once, with the clock moved to exactly 5000
    // ms.
    p->relogio().Dormir(5000);
    EXPECT_EQ(p->relogio().AgoraMs(), 5000u);
    ASSERT_EQ(p->audio().AbrirBlocos({11025, 8, 1}), 0);
    const std::vector<uint8_t> umSegundo(11025, 128);
    // One second of 8-bit mono at 11025 Hz, tagged 7 so the done message can be matched to it.
    ASSERT_TRUE(p->audio().EscreverBloco(umSegundo.data(), umSegundo.size(), 7));
    plataforma::Mensagem m;
    EXPECT_FALSE(p->janela().BuscarMensagem(m)) << "o bloco voltou antes de ser ouvido";
    // Waiting moves the clock to the end of the block, 5000 + 1000 = 6000 ms, and only then does
    // the done message with tag 7 arrive.
    p->janela().EsperarMensagem(false);
    ASSERT_TRUE(p->janela().BuscarMensagem(m));
    EXPECT_EQ(m.codigo, plataforma::MM_WOM_DONE);
    EXPECT_EQ(m.lparam, 7u);
    EXPECT_EQ(p->relogio().AgoraMs(), 6000u);
  }
}

TEST(PlataformaTest, UnknownNamesAndLayersThatDoNotGoTogetherAreRefused) {
  const struct {
    plataforma::Escolha escolha;
    const char* mensagem;
  } casos[] = {
      {{"vidro", "", ""}, "TALVEN_TELA=vidro desconhecido; use \"janela\", \"terminal\", \"nenhuma\""},
      {{"nenhuma", "lento", ""}, "TALVEN_RELOGIO=lento desconhecido; use \"estavel\", \"virtual\""},
      {{"nenhuma", "", "alto"}, "TALVEN_AUDIO=alto desconhecido; use \"sdl\", \"capturado\""},
      {{"nenhuma", "estavel", "sdl"}, "a tela \"nenhuma\" precisa do relógio virtual"},
  };
  // Each refusal returns null and explains itself on standard error; the headless screen needs the
  // virtual clock, so "estavel" is refused with it.
  for (const auto& c : casos) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(plataforma::CriarPlataforma(c.escolha), nullptr) << c.mensagem;
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr(c.mensagem));
  }
}

}  // namespace
