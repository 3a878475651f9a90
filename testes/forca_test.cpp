// The gallows figure drawn stage by stage, and the choice of words.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "apoio.h"
#include "game/jogo.h"
#include "plataforma/diario.h"

namespace {

// The figure and the word choice speak only through the game's messages.
class FalaMuda : public frontend::Fala {
 public:
  bool IsSpeaking() override { return false; }

 protected:
  void IniciarFala(int, std::string_view) override {}
  void TerminarFala() override {}
  void FalarTexto(std::string_view) override {}
  void FalarCaractere(uint8_t) override {}
  void TocarSomNomeado(std::string_view) override {}
};

class ForcaTest : public testing::Test {
 protected:
  void Iniciar(const std::string& ini = "") {
    apoio::EscreverArquivo(dir / "TALVEN.INI", ini);
    plataforma = plataforma::CriarPlataformaNenhuma();
    console = std::make_unique<console::Console>(*plataforma);
    fala = std::make_unique<FalaMuda>();
    jogo = std::make_unique<jogo::Jogo>(*console, configuracao, *fala);
    console->ClearWindow();
    console->SetTextWindow(1, 1, 49, 25);
  }

  // Non-blank cells of the figure block, columns 50 to 74.
  int CelulasVisiveis() const {
    int n = 0;
    for (int l = 0; l < 25; ++l)
      for (int c = 49; c < 74; ++c) n += console->Caractere(c, l) != ' ';
    return n;
  }

  apoio::DiretorioTemporario dir;
  apoio::Variavel talvenDir{"TALVEN_DIR", dir.caminho().string()};
  frontend::Configuracao configuracao{dir.caminho().string()};
  std::unique_ptr<plataforma::Plataforma> plataforma;
  std::unique_ptr<console::Console> console;
  std::unique_ptr<FalaMuda> fala;
  std::unique_ptr<jogo::Jogo> jogo;
};

TEST_F(ForcaTest, EachStageAddsItsCells) {
  Iniciar();
  const int porEstagio[9] = {86, 20, 2, 27, 7, 7, 22, 21, 2};
  int anterior = 0;
  for (int estagio = 0; estagio <= 8; ++estagio) {
    jogo->FigureStage = estagio;
    jogo->DrawFigure();
    int agora = CelulasVisiveis();
    EXPECT_EQ(agora - anterior, porEstagio[estagio]) << "estagio " << estagio;
    anterior = agora;
  }
  // A lower stage after a higher one blanks the later parts.
  jogo->FigureStage = 0;
  jogo->DrawFigure();
  EXPECT_EQ(CelulasVisiveis(), 86);
}

TEST_F(ForcaTest, BlockIsBlueAndTheRestOfEachRowBlack) {
  Iniciar();
  jogo->DrawFigure();
  for (int l = 0; l < 25; ++l) {
    EXPECT_EQ(console->Atributo(49, l), 0x1F) << l;
    EXPECT_EQ(console->Atributo(73, l), 0x1F) << l;
    EXPECT_EQ(console->Atributo(74, l), 0x0F) << l;
    EXPECT_EQ(console->Atributo(48, l), 0x0F) << l;
  }
  EXPECT_EQ(console->TextAttr(), 0x0F);
}

TEST_F(ForcaTest, FixedColoursKeepTheNormalBackground) {
  Iniciar("[VIDEO]\nCORESFIXAS=S\n");
  jogo->DrawFigure();
  EXPECT_EQ(console->Atributo(49, 0), 0x0F);
  EXPECT_EQ(console->Caractere(56, 0), 'X');
}

TEST_F(ForcaTest, CursorOfTheTextWindowIsKept) {
  Iniciar();
  console->Write(std::string(48, 'a'));
  jogo->DrawFigure();
  EXPECT_EQ(console->CursorColumn(), 49);
  EXPECT_EQ(console->CursorRow(), 1);
  console->Write("bc");
  EXPECT_EQ(console->Caractere(48, 0), 'b');
  EXPECT_EQ(console->Caractere(0, 1), 'c');
  // The text window is the game's again: scrolling leaves the figure alone.
  for (int i = 0; i < 30; ++i) console->WriteLine("x");
  EXPECT_EQ(console->Caractere(56, 0), 'X');
}

// A draw of 0 to 1023 taken modulo n: the first 1024 mod n values come up
// once more in 1024 draws than the others. The limits are chi-square values
// that a right draw passes but about once in a hundred million runs; a
// uniform draw over 500, or one of fewer bits, is far above them.
TEST_F(ForcaTest, RandomIndexFollowsTheDrawModuloN) {
  Iniciar();
  const struct {
    int n, sorteios;
    double limite;
  } casos[] = {{7, 70000, 50}, {500, 200000, 750}};
  for (const auto& c : casos) {
    std::vector<int> vezes(size_t(c.n));
    for (int i = 0; i < c.sorteios; ++i) ++vezes.at(size_t(jogo->RandomIndex(c.n)));
    double qui = 0;
    for (int k = 0; k < c.n; ++k) {
      const double esperado = double(c.sorteios) * (1024 / c.n + (k < 1024 % c.n)) / 1024;
      qui += (vezes[size_t(k)] - esperado) * (vezes[size_t(k)] - esperado) / esperado;
    }
    EXPECT_LT(qui, c.limite) << "n = " << c.n;
  }
}

// Each cycle plays every word once, flagging each as it is chosen; when all
// are flagged the next choice starts a new cycle with only itself flagged.
TEST_F(ForcaTest, ChooseWordGoesThroughTheListThenStartsOver) {
  Iniciar();
  jogo->WordList = {"A", "B", "C", "D", "E"};
  jogo->WordCount = 5;
  for (int ciclo = 0; ciclo < 3; ++ciclo) {
    std::set<int> escolhidas;
    for (int i = 0; i < 5; ++i) {
      const int escolha = jogo->ChooseWord();
      EXPECT_TRUE(escolhidas.insert(escolha).second) << "ciclo " << ciclo << ": " << escolha << " de novo";
      std::set<int> marcadas;
      for (size_t f = 0; f < jogo->UsedFlags.size(); ++f)
        if (jogo->UsedFlags[f]) marcadas.insert(int(f));
      EXPECT_EQ(marcadas, escolhidas) << "ciclo " << ciclo;
    }
    EXPECT_EQ(escolhidas, (std::set<int>{0, 1, 2, 3, 4})) << "ciclo " << ciclo;
  }
}

// Blank lines of the list are entries too, but never a round's word: not
// while free words remain, nor when the flags start over.
TEST_F(ForcaTest, ChooseWordSkipsEmptyEntries) {
  Iniciar();
  jogo->WordList = {"", "A", "", "B", ""};
  jogo->WordCount = 5;
  std::multiset<int> escolhidas;
  for (int i = 0; i < 40; ++i) escolhidas.insert(jogo->ChooseWord());
  EXPECT_EQ(escolhidas.count(1), 20u);
  EXPECT_EQ(escolhidas.count(3), 20u);
}

}  // namespace
