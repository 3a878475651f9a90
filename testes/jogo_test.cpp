// Whole games played headless from key scripts: the final screen, the
// speaking requests in the event log and the exit code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "apoio.h"
#include "apoio_bmp.h"

namespace {

using apoio::Partida;
using testing::ElementsAre;
using testing::Contains;
using testing::Not;

class JogoTest : public testing::Test {
 protected:
  // The game's own data from the build, with the test's word list.
  void SetUp() override { Configurar(); }
  // `secoes` come before the build's own and so win over them; an empty
  // `lista` is the test's word list.
  void Configurar(const std::string& secoes = "", std::string lista = "") {
    if (lista.empty()) lista = (dir / "mirtalan.pal").string();
    apoio::EscreverArquivo(dir / "TALVEN.INI", "[MIRTALAN]\nDIRMIRTALAN=" MIRTALAN_DADOS "/jogo\nARQPALAVRAS=" +
                                                   lista + "\n" + secoes +
                                                   apoio::LerArquivo(MIRTALAN_DADOS "/TALVEN.INI"));
  }
  void Palavras(const std::string& conteudo) { apoio::EscreverArquivo(dir / "mirtalan.pal", conteudo); }
  Partida Jogar(const std::string& teclas, const std::filesystem::path& inicio = {}) {
    return apoio::Jogar(dir, teclas, inicio);
  }

  apoio::DiretorioTemporario dir;
};

std::string Figura(const Partida& p, int linha) { return p.tela.at(size_t(linha - 1)).substr(49, 25); }

// Up to `n` events from index `de` on, fewer where the list ends first: a
// list shorter than expected then fails the comparison instead of being read
// past its end.
std::vector<std::string> Trecho(const std::vector<std::string>& e, size_t de, size_t n) {
  de = std::min(de, e.size());
  return {e.begin() + long(de), e.begin() + long(std::min(e.size(), de + n))};
}

std::vector<std::string> Ultimos(const std::vector<std::string>& e, size_t n) {
  return Trecho(e, e.size() - std::min(n, e.size()), n);
}

// Index of the first event that is `evento`; the list's size if none.
size_t Posicao(const std::vector<std::string>& e, const std::string& evento) {
  return size_t(std::find(e.begin(), e.end(), evento) - e.begin());
}

// Virtual milliseconds of the first event that begins with `evento`; -1 if none.
long Quando(const Partida& p, const std::string& evento) {
  for (const std::string& l : p.diario) {
    const size_t espaco = l.find(' ');
    if (l.compare(espaco + 1, evento.size(), evento) == 0) return std::stol(l.substr(0, espaco));
  }
  return -1;
}

TEST_F(JogoTest, RoundOfSolWithAMissAHitAndARepeat) {
  Palavras("SOL\nSOL\n");
  Partida p = Jogar("ao<Enter>");
  EXPECT_EQ(p.codigo, 0);
  std::vector<std::string> texto;
  for (int r = 1; r <= 9; ++r) texto.push_back(p.Texto(r));
  EXPECT_THAT(texto, ElementsAre("JOGO DA MIRTALAN", "", "...  -> Que letra ? A", "Desenhei a cabecinha...",
                                 "...  -> Que letra ? O", ".O.  -> Que letra ?", "Vou repetir o que voce falou:",
                                 "AO", ".O.  -> Que letra ?"));
  // Stage 1: the head is drawn, the eyes still open.
  EXPECT_EQ(Figura(p, 4), "      *****       \\\\ XX  ");
  EXPECT_EQ(Figura(p, 5), "     {     }       \\\\XX  ");
  EXPECT_EQ(Figura(p, 10), "                     XX  ");
  // The state is spelled: a signal for each hidden position, the letter for a found one.
  std::vector<std::string> fala = p.Eventos("PlayNamedSound");
  std::vector<std::string> esperado = {"PlayNamedSound JGINIC",  "PlayNamedSound JGPLIM",   "PlayNamedSound JGPLIM",
                                       "PlayNamedSound JGPLIM",  "PlayNamedSound JGQUELET", "PlayNamedSound JGTCHEN",
                                       "PlayNamedSound JGCABECA"};
  EXPECT_EQ(Trecho(fala, 0, esperado.size()), esperado);
  EXPECT_THAT(p.Eventos("SpeakChar"), ElementsAre("SpeakChar 65", "SpeakChar 79", "SpeakChar 79", "SpeakChar 65",
                                                  "SpeakChar 79", "SpeakChar 79"));
}

TEST_F(JogoTest, WinSpellsTheWholeWordThenSaysIt) {
  Palavras("SOL\nSOL\n");
  Partida p = Jogar("sol");
  EXPECT_EQ(p.codigo, 0);
  EXPECT_EQ(p.Texto(5), "SO.  -> Que letra ? L");
  EXPECT_EQ(p.Texto(6), "SOL");
  EXPECT_EQ(p.Texto(7), "Parabens !  Era essa palavra mesmo.");
  EXPECT_EQ(p.Texto(8), "A palavra era: SOL");
  EXPECT_EQ(p.Texto(9), "");
  EXPECT_EQ(p.Texto(10), "Quer jogar de novo (s/n) ?");
  std::vector<std::string> e = p.Pedidos();
  const size_t depois = Posicao(e, "tecla 108");
  ASSERT_LT(depois, e.size());
  EXPECT_EQ(Trecho(e, depois + 1, 9),
            (std::vector<std::string>{"SpeakChar 76", "SpeakChar 83", "SpeakChar 79", "SpeakChar 76",
                                      "PlayNamedSound JGPARABE", "PlayNamedSound JGERA", "SpeakText SOL",
                                      "PlayNamedSound JGDENOVO", "roteiro-fim"}));
}

TEST_F(JogoTest, EscGivesUpAndSpellsTheWordLetterByLetter) {
  Palavras("SOL\nSOL\n");
  Partida p = Jogar("<Esc>");
  EXPECT_EQ(p.Texto(3), "...  -> Que letra ?");
  EXPECT_EQ(p.Texto(4), "");
  EXPECT_EQ(p.Texto(5), "Desistiu, ein, pamonha !");
  EXPECT_EQ(p.Texto(6), "A palavra era: SOL");
  std::vector<std::string> e = p.Pedidos();
  const size_t esc = Posicao(e, "tecla 27");
  ASSERT_LT(esc, e.size());
  EXPECT_EQ(Trecho(e, esc + 1, 7),
            (std::vector<std::string>{"SpeakChar 27", "PlayNamedSound JGDESIS", "PlayNamedSound JGERA", "SpeakChar 83",
                                      "SpeakChar 79", "SpeakChar 76", "SpeakText SOL"}));
}

TEST_F(JogoTest, EighthMissHangsTheFigureWithoutShowingTheWordAgain) {
  Palavras("SOL\nSOL\n");
  Partida p = Jogar("abcdefgh");
  EXPECT_EQ(p.codigo, 0);
  std::vector<std::string> sons = p.Eventos("PlayNamedSound");
  std::vector<std::string> estagios;
  for (const std::string& s : sons)
    if (s.find("JGTCHEN") == std::string::npos && s.find("JGPLIM") == std::string::npos &&
        s.find("JGQUELET") == std::string::npos && s.find("JGINIC") == std::string::npos)
      estagios.push_back(s.substr(15));
  EXPECT_THAT(estagios, ElementsAre("JGCABECA", "JGPESCOC", "JGTRONCO", "JGBRADIR", "JGBRAESQ", "JGPERDIR", "JGPERESQ",
                                    "JGREQIEN", "JGENFORC", "JGERA", "JGDENOVO"));
  EXPECT_EQ(Figura(p, 5), "     { \\ / }       \\\\XX  ");
  EXPECT_EQ(Figura(p, 25), "   @@@@@ @@@@@       XX  ");
  // The figure's cells keep the screen's columns 75 to 80 blank.
  EXPECT_EQ(p.tela.at(4).substr(74), "      ");
  std::vector<std::string> e = p.Eventos();
  const size_t h = Posicao(e, "tecla 104");
  ASSERT_LT(h, e.size());
  EXPECT_THAT(Trecho(e, h, e.size()), Not(Contains("PlayNamedSound JGPLIM")));
  int linhaEnforcado = 0;
  for (int r = 1; r <= 25; ++r)
    if (p.Texto(r) == "Foi enforcado, boboca.") linhaEnforcado = r;
  ASSERT_GT(linhaEnforcado, 0);
  EXPECT_EQ(p.Texto(linhaEnforcado + 1), "A palavra era: SOL");
}

TEST_F(JogoTest, RepeatedLettersAndKeysThatAreNotLetters) {
  Palavras("SOL\nSOL\n");
  Partida p = Jogar("aA1<Tab><Ctrl+C>\xE7<Backspace>");
  EXPECT_EQ(p.codigo, 0);
  EXPECT_EQ(p.Eventos("PlayNamedSound JGLETREP").size(), 1u);
  EXPECT_EQ(p.Eventos("PlayNamedSound JGSOALFA").size(), 5u);
  // Only the first "a" costs a stage.
  EXPECT_EQ(p.Eventos("PlayNamedSound JGTCHEN").size(), 1u);
  EXPECT_THAT(p.Eventos("tecla"), Contains("tecla 3"));
  EXPECT_THAT(p.Eventos("tecla"), Contains("tecla 231"));
}

TEST_F(JogoTest, BackspaceEchoBlanksTheCellBeforeTheCursor) {
  Palavras("SOL\nSOL\n");
  Partida p = Jogar("<Backspace>");
  // "...  -> Que letra ? " loses its trailing blank, which shows the same.
  EXPECT_EQ(p.Texto(3), "...  -> Que letra ?");
  EXPECT_EQ(p.Texto(4), "So' tecle letras, por favor.");
}

TEST_F(JogoTest, EnterSpaceAndExtendedKeysRepeatTheTriedLetters) {
  Palavras("SOL\nSOL\n");
  Partida p = Jogar("<Enter>o<Up><Space><F5>");
  EXPECT_EQ(p.codigo, 0);
  EXPECT_EQ(p.Texto(4), "Vou repetir o que voce falou:");
  EXPECT_EQ(p.Texto(5), "");
  EXPECT_EQ(p.Eventos("PlayNamedSound JGREPETE").size(), 4u);
  // The second byte of an extended key is read and ignored, never a guess.
  EXPECT_THAT(p.Eventos("SpeakChar"), Not(Contains("SpeakChar 72")));
  EXPECT_THAT(p.Eventos("SpeakChar"), Not(Contains("SpeakChar 63")));
  EXPECT_EQ(p.Eventos("PlayNamedSound JGSOALFA").size(), 0u);
  // The repeat ends with a three-second pause before the state is shown again.
  uint64_t repete = 0, seguinte = 0, duracao = 0;
  for (size_t i = 0; i < p.diario.size(); ++i) {
    const std::string& l = p.diario[i];
    uint64_t t = std::stoull(l);
    if (!repete && l.find("som arquivo JGREPETE") != std::string::npos) {
      repete = t;
      const std::string& bloco = p.diario.at(i + 1);
      duracao = std::stoull(bloco.substr(bloco.rfind(' ', bloco.size() - 4)));
    } else if (repete && !seguinte && l.find("JGPLIM") != std::string::npos) {
      seguinte = t;
    }
  }
  EXPECT_NEAR(double(seguinte - repete - duracao), 3000 + 600, 1);
}

TEST_F(JogoTest, ReplayQuestionTakesAnyAnswerButN) {
  Palavras("SOL\nSOL\n");
  Partida p = Jogar("sols" "sol<Enter>" "sol<Esc>" "sol<Up>" "sol4" "soln");
  EXPECT_EQ(p.codigo, 0);
  EXPECT_EQ(p.Eventos("palavra").size(), 6u);
  std::vector<std::string> e = p.Pedidos();
  std::vector<std::string> respostas;
  for (size_t i = 1; i + 1 < e.size(); ++i)
    if (e[i - 1] == "PlayNamedSound JGDENOVO") respostas.push_back(e[i] + "," + e[i + 1]);
  EXPECT_THAT(respostas, ElementsAre("tecla 115,SpeakChar 83", "tecla 13,SpeakChar 13", "tecla 27,SpeakChar 27",
                                     "tecla 0,SpeakChar 0", "tecla 52,SpeakChar 52", "tecla 110,SpeakChar 78"));
  // The arrow's second byte waits in the queue and is thrown away before the next prompt.
  EXPECT_THAT(e, Contains("tecla 72"));
  EXPECT_THAT(Ultimos(e, 5),
              ElementsAre("tecla 110", "SpeakChar 78", "PlayNamedSound JGTCHAU", "SpeechFinish", "saida 0"));
  // The game clears the whole screen before it ends.
  ASSERT_EQ(p.tela.size(), 25u);
  for (const std::string& linha : p.tela) EXPECT_EQ(linha, std::string(80, ' '));
}

TEST_F(JogoTest, CtrlBreakEndsTheProgramAnywhere) {
  Palavras("SOL\nSOL\n");
  Partida naPergunta = Jogar("<Ctrl+Break>");
  EXPECT_EQ(naPergunta.codigo, 255);
  // The window still exists, so the shut-down step marks it as ended.
  std::vector<std::string> eventos = naPergunta.Eventos();
  EXPECT_THAT(Ultimos(eventos, 2), ElementsAre("titulo Programa terminado", "saida 255"));
  // While the title's recording plays, its wait handles the key at once.
  Partida naFala = Jogar("<pause:100><Ctrl+Break>");
  EXPECT_EQ(naFala.codigo, 255);
  EXPECT_EQ(naFala.diario.back(), "100 saida 255");
  // During the start-up pause, which sleeps first: the key is handled when it ends.
  Partida naPausa = Jogar("<pause:2000><Ctrl+Break>");
  EXPECT_EQ(naPausa.codigo, 255);
  EXPECT_THAT(naPausa.Eventos(), Not(Contains("palavras 2")));
  std::vector<std::string> blocos = naPausa.Eventos("bloco");
  ASSERT_FALSE(blocos.empty());
  uint64_t titulo = std::stoull(blocos[0].substr(blocos[0].rfind(' ', blocos[0].size() - 4)));
  EXPECT_NEAR(double(std::stoull(naPausa.diario.back())), double(titulo + 2000), 1);
  // Ctrl+C is a key like any other.
  Partida ctrlC = Jogar("<Ctrl+C>");
  EXPECT_EQ(ctrlC.codigo, 0);
}

TEST_F(JogoTest, CloseButtonEndsTheProgramWithCodeZero) {
  Palavras("SOL\nSOL\n");
  Partida p = Jogar("s<close>o");
  EXPECT_EQ(p.codigo, 0);
  EXPECT_THAT(p.Eventos("tecla"), ElementsAre("tecla 115"));
  Partida cedo = Jogar("<pause:10><close>");
  EXPECT_EQ(cedo.codigo, 0);
  EXPECT_EQ(cedo.Eventos("titulo").back(), "titulo Mirtalan");
}

// The game takes no arguments, but --help and --version are answered
// without playing; any other argument is ignored.
TEST_F(JogoTest, HelpAndVersionAreAnsweredWithoutPlaying) {
  Palavras("SOL\nSOL\n");
  auto rodar = [&](const std::string& argumento, std::string& saida) {
    std::filesystem::remove(dir / "diario");
    const std::string comando = "cd '" + dir.caminho().string() + "' && TALVEN_DIR=. TALVEN_TELA=nenhuma "
                                "TALVEN_DIARIO=diario " MIRTALAN_BINARIO " " + argumento + " >saida 2>&1";
    const int estado = std::system(comando.c_str());
    saida = apoio::LerArquivo(dir / "saida");
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  };
  std::string ajuda, versao, outro;
  EXPECT_EQ(rodar("--help", ajuda), 0);
  EXPECT_EQ(ajuda.rfind("uso: mirtalan\n", 0), 0u) << ajuda;
  for (const char* parte : {"$TALVEN_DIR, senão de ~/.config/talven", "TALVEN_TELA ", "TALVEN_TECLAS ",
                            "TALVEN_DIARIO ", "TALVEN_TELA_FINAL ", "TALVEN_SOM ", "Os dados do jogo"})
    EXPECT_THAT(ajuda, testing::HasSubstr(parte));
  EXPECT_FALSE(std::filesystem::exists(dir / "diario")) << "o jogo começou";
  EXPECT_EQ(rodar("--version", versao), 0);
  EXPECT_THAT(versao, testing::MatchesRegex("mirtalan [0-9]+\\.[0-9]+\\.[0-9]+\n"));
  EXPECT_FALSE(std::filesystem::exists(dir / "diario")) << "o jogo começou";
  EXPECT_EQ(rodar("--outra", outro), 0);
  EXPECT_EQ(outro, "");
  EXPECT_EQ(apoio::Ocorrencias(dir / "diario", "palavras"), 1);
}

// Word-list files and what the game does with them.
struct CasoLista {
  const char* nome;
  std::string conteudo;
  std::vector<std::string> mensagens;  // the recordings after the title, in order
  std::vector<std::string> linhas;     // text from row 3 on
  std::string secoes = "";             // more keys of [MIRTALAN] for this list
};

void PrintTo(const CasoLista& caso, std::ostream* os) { *os << caso.nome; }

class ListaTest : public JogoTest, public testing::WithParamInterface<CasoLista> {};

std::string Repetir(const std::string& linha, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += linha;
  return r;
}

TEST_P(ListaTest, LoadsOrStopsWithItsMessage) {
  const CasoLista& caso = GetParam();
  Configurar(caso.secoes);
  Palavras(caso.conteudo);
  Partida p = Jogar("");
  EXPECT_EQ(p.codigo, 0);
  std::vector<std::string> sons = p.Eventos("PlayNamedSound");
  ASSERT_GE(sons.size(), caso.mensagens.size() + 1);
  for (size_t i = 0; i < caso.mensagens.size(); ++i)
    EXPECT_EQ(sons[i + 1], "PlayNamedSound " + caso.mensagens[i]) << i;
  for (size_t i = 0; i < caso.linhas.size(); ++i) EXPECT_EQ(p.Texto(int(i) + 3), caso.linhas[i]) << i;
}

const std::string kAcentos = "ACENTOS=S\n";
const std::string kLinhaErrada12 = Repetir("casa\r\n", 11) + "Casa \r\nmesa\r\n";

INSTANTIATE_TEST_SUITE_P(
    Arquivos, ListaTest,
    testing::Values(
        CasoLista{"linha12", kLinhaErrada12, {"JGERRPAL", "JGPRGCAN"},
                  {"Em MIRTALAN.PAL, um erro na linha 12", "O programa foi cancelado."}},
        CasoLista{"acentos", "casa\nação\n", {"JGERRPAL", "JGPRGCAN"}, {"Em MIRTALAN.PAL, um erro na linha 2"}},
        CasoLista{"hifen", "guarda-chuva\n", {"JGERRPAL"}, {"Em MIRTALAN.PAL, um erro na linha 1"}},
        CasoLista{"501", Repetir("SOL\n", 501), {"JGMAXPAL", "JGPRGCAN"},
                  {"Nao posso processar tantas palavras.", "O programa foi cancelado."}},
        CasoLista{"501vazia", Repetir("SOL\n", 500) + "\n", {"JGMAXPAL", "JGPRGCAN"}, {}},
        CasoLista{"500", Repetir("SOL\n", 500), {"JGPLIM"}, {}},
        CasoLista{"500semFim", Repetir("SOL\n", 499) + "SOL", {"JGPLIM"}, {}},
        CasoLista{"ctrlZ", "SOL\nSOL\n\x1a" "ação\n", {"JGPLIM"}, {}},
        CasoLista{"vazia", "", {"JGSEMPAL", "JGPRGCAN"}, {"Nao ha palavras em MIRTALAN.PAL", "O programa foi cancelado."}},
        // Blank lines are no words, but they are lines.
        CasoLista{"soLinhasEmBranco", "\n\r\n\n", {"JGSEMPAL", "JGPRGCAN"},
                  {"Nao ha palavras em MIRTALAN.PAL", "O programa foi cancelado."}},
        CasoLista{"umaPalavraEntreBrancas", "\nLUA\n\n", {"JGUMAPAL", "JGPLIM", "JGPLIM", "JGPLIM"},
                  {"...  -> Que letra ?"}},
        CasoLista{"erroDepoisDeBrancas", "SOL\n\n\nS L\n", {"JGERRPAL"}, {"Em MIRTALAN.PAL, um erro na linha 4"}},
        // With accents on, only the accented letters of Portuguese join A to Z.
        CasoLista{"enhe", "MA\xC7\xC3\nLUA\nNI\xD1O\n", {"JGERRPAL"}, {"Em MIRTALAN.PAL, um erro na linha 3"}, kAcentos},
        CasoLista{"esseTe", "LUA\nSTRA\xDF" "E\n", {"JGERRPAL"}, {"Em MIRTALAN.PAL, um erro na linha 2"}, kAcentos},
        CasoLista{"digito", "P\xC3O\nLUA2\n", {"JGERRPAL"}, {"Em MIRTALAN.PAL, um erro na linha 2"}, kAcentos},
        CasoLista{"branco", "LUA\nLUA\nMA\xC7\xC3 \n", {"JGERRPAL"}, {"Em MIRTALAN.PAL, um erro na linha 3"}, kAcentos},
        CasoLista{"utf8Invalido", "MA\xC3\x87\xC3\x83\nLUA\nMA\xC3\x28\n", {"JGERRPAL"},
                  {"Em MIRTALAN.PAL, um erro na linha 3"}, kAcentos},
        CasoLista{"utf8Cortado", "\xEF\xBB\xBFLUA\nMA\xC3", {"JGERRPAL"}, {"Em MIRTALAN.PAL, um erro na linha 2"},
                  kAcentos},
        CasoLista{"utf8Enhe", "MA\xC3\x87\xC3\x83\nNI\xC3\x91O\n", {"JGERRPAL"},
                  {"Em MIRTALAN.PAL, um erro na linha 2"}, kAcentos},
        CasoLista{"utf8Euro", "P\xC3\x83O\n\xE2\x82\xAC\n", {"JGERRPAL"}, {"Em MIRTALAN.PAL, um erro na linha 2"},
                  kAcentos},
        // Without the key, the accented list stops at its first line, as any list with accents.
        CasoLista{"listaComAcentosDesligada", apoio::LerArquivo(MIRTALAN_DADOS "/acentos.pal"), {"JGERRPAL", "JGPRGCAN"},
                  {"Em MIRTALAN.PAL, um erro na linha 1", "O programa foi cancelado."}},
        CasoLista{"listaComAcentos", apoio::LerArquivo(MIRTALAN_DADOS "/acentos.pal"), {"JGPLIM"}, {}, kAcentos}),
    [](const auto& info) { return std::string(info.param.nome); });

// Words as they are written, with accents on: a letter reveals every
// position written on it, and the word is shown and said with its accents.
class AcentosTest : public JogoTest {
 protected:
  void SetUp() override { Configurar(kAcentos); }
};

struct CasoCodificacao {
  const char* nome;
  std::string conteudo;
};

void PrintTo(const CasoCodificacao& caso, std::ostream* os) { *os << caso.nome; }

class CodificacaoTest : public AcentosTest, public testing::WithParamInterface<CasoCodificacao> {};

// MAÇÃ played by a, c, m: the same game whatever the list's encoding.
TEST_P(CodificacaoTest, MacaIsPlayedWithItsAccents) {
  Palavras(GetParam().conteudo);
  Partida p = Jogar("acm");
  EXPECT_EQ(p.codigo, 0);
  EXPECT_THAT(p.Eventos("palavras"), ElementsAre("palavras 2"));
  EXPECT_EQ(p.Texto(3), "....  -> Que letra ? A");
  EXPECT_EQ(p.Texto(4), ".A.\xC3  -> Que letra ? C");
  EXPECT_EQ(p.Texto(5), ".A\xC7\xC3  -> Que letra ? M");
  EXPECT_EQ(p.Texto(6), "MA\xC7\xC3");
  EXPECT_EQ(p.Texto(7), "Parabens !  Era essa palavra mesmo.");
  EXPECT_EQ(p.Texto(8), "A palavra era: MA\xC7\xC3");
  // Each accented position is spoken with its own recording: Ç is 199, Ã 195.
  std::vector<std::string> e = p.Pedidos();
  const size_t m = Posicao(e, "tecla 109");
  ASSERT_LT(m, e.size());
  EXPECT_EQ(Trecho(e, m + 1, 8),
            (std::vector<std::string>{"SpeakChar 77", "SpeakChar 77", "SpeakChar 65", "SpeakChar 199",
                                      "SpeakChar 195", "PlayNamedSound JGPARABE", "PlayNamedSound JGERA",
                                      "SpeakText MA\xC3\x87\xC3\x83"}));
  EXPECT_THAT(p.Eventos("som"), Contains("som arquivo _199.wav"));
}

INSTANTIATE_TEST_SUITE_P(
    Listas, CodificacaoTest,
    testing::Values(CasoCodificacao{"windows1252", "ma\xE7\xE3\r\nMA\xC7\xC3\r\n"},
                    CasoCodificacao{"utf8", "ma\xC3\xA7\xC3\xA3\nMA\xC3\x87\xC3\x83\n"},
                    CasoCodificacao{"utf8ComMarca", "\xEF\xBB\xBFma\xC3\xA7\xC3\xA3\nMA\xC3\x87\xC3\x83\n"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(AcentosTest, AnAccentedKeyIsItsBaseLetterAndEnterRepeatsBaseLetters) {
  Palavras("MA\xC7\xC3\nMA\xC7\xC3\n");
  // "ã", then "A" again, then "ç", then Enter.
  Partida p = Jogar("\xE3" "A\xE7<Enter>");
  EXPECT_EQ(p.Texto(3), "....  -> Que letra ? A");
  EXPECT_EQ(p.Texto(4), ".A.\xC3  -> Que letra ? A");
  EXPECT_EQ(p.Texto(5), "Letra repetida, bestinha ?");
  EXPECT_EQ(p.Texto(6), ".A.\xC3  -> Que letra ? C");
  EXPECT_EQ(p.Texto(7), ".A\xC7\xC3  -> Que letra ?");
  EXPECT_EQ(p.Texto(8), "Vou repetir o que voce falou:");
  EXPECT_EQ(p.Texto(9), "AC");
  EXPECT_THAT(p.Eventos("PlayNamedSound JGTCHEN"), testing::IsEmpty());
}

struct CasoPalavra {
  const char* nome;
  std::string linha;   // Windows-1252
  std::string teclas;  // the letters that win the round
};

void PrintTo(const CasoPalavra& caso, std::ostream* os) { *os << caso.nome; }

class PalavraAcentuadaTest : public AcentosTest, public testing::WithParamInterface<CasoPalavra> {};

TEST_P(PalavraAcentuadaTest, BaseLettersRevealEveryAccentedForm) {
  const CasoPalavra& caso = GetParam();
  Palavras(caso.linha + "\n" + caso.linha + "\n");
  Partida p = Jogar(caso.teclas);
  EXPECT_EQ(p.codigo, 0);
  EXPECT_THAT(p.Eventos("PlayNamedSound JGTCHEN"), testing::IsEmpty());
  EXPECT_EQ(p.Texto(int(caso.teclas.size()) + 3), caso.linha);
  EXPECT_EQ(p.Texto(int(caso.teclas.size()) + 5), "A palavra era: " + caso.linha);
}

INSTANTIATE_TEST_SUITE_P(
    Palavras, PalavraAcentuadaTest,
    testing::Values(CasoPalavra{"eSo", "\xC9", "e"}, CasoPalavra{"trema", "PING\xDCIM", "pingum"},
                    CasoPalavra{"soAcentos", "\xC1\xC9\xCD\xD3\xDA\xC0\xC2\xC3\xCA\xD4\xD5\xDC\xC7", "aeiouc"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(AcentosTest, AccentedLinesAreUpperCasedAndCutTo40Letters) {
  std::string utf8;
  for (int i = 0; i < 45; ++i) utf8 += "\xC3\xA7";  // ç
  Palavras(utf8 + "\n" + utf8 + "\n");
  Partida p = Jogar("");
  EXPECT_THAT(p.Eventos("palavra"), Contains("palavra 0 " + [] {
                std::string c;
                for (int i = 0; i < 40; ++i) c += "\xC3\x87";
                return c;
              }()));
  EXPECT_EQ(p.Texto(3), std::string(40, '.') + "  -> Que");
}

// The build's picture, centred on the headless 640 x 400 window while the
// title is said, and hidden after the pause, before the word list is read.
TEST_F(JogoTest, SplashPictureIsShownWhileTheTitleIsSaidThenHidden) {
  Palavras("SOL\nSOL\n");
  Partida p = Jogar("<Esc>n");
  EXPECT_EQ(p.codigo, 0);
  const std::vector<std::string> e = p.Eventos();
  const size_t carregada = Posicao(e, "LoadPicture " MIRTALAN_DADOS "/jogo/mirtalan.bmp 480x320");
  ASSERT_LT(carregada, e.size()) << "a figura de abertura nao foi carregada";
  EXPECT_THAT(Trecho(e, carregada + 1, 2), ElementsAre("ShowPicture 80 40 480x320", "PlayNamedSound JGINIC"));
  EXPECT_THAT(p.Eventos("HidePicture"), ElementsAre("HidePicture"));
  EXPECT_GE(Quando(p, "HidePicture"), Quando(p, "ShowPicture") + 2000);
  EXPECT_LE(Quando(p, "HidePicture"), Quando(p, "palavras"));
  EXPECT_LT(std::find(e.begin(), e.end(), "HidePicture"), std::find(e.begin(), e.end(), "palavras 2"));
}

// A picture larger than the window is centred all the same, so its middle
// shows; top-down rows are read.
TEST_F(JogoTest, APictureLargerThanTheWindowIsCentredOverItsEdges) {
  Palavras("SOL\nSOL\n");
  std::filesystem::copy(MIRTALAN_DADOS "/jogo", dir / "jogo");
  apoio::Bmp grande = apoio::BmpLiso(700, 500, 0x00FFFF);
  grande.altura = -500;
  apoio::EscreverArquivo(dir / "jogo" / "mirtalan.bmp", grande.Bytes());
  apoio::EscreverArquivo(dir / "TALVEN.INI", "[MIRTALAN]\nDIRMIRTALAN=" + (dir / "jogo").string() +
                                                 "\nARQPALAVRAS=" + (dir / "mirtalan.pal").string() + "\n" +
                                                 apoio::LerArquivo(MIRTALAN_DADOS "/TALVEN.INI"));
  Partida p = Jogar("<Esc>n");
  EXPECT_EQ(p.codigo, 0);
  EXPECT_THAT(p.Eventos("ShowPicture"), ElementsAre("ShowPicture -30 -50 700x500"));
  EXPECT_THAT(p.Eventos("HidePicture"), ElementsAre("HidePicture"));
}

// A copy of the build's data folder is a configuration of its own, and a
// relative path names a file beside the TALVEN.INI that gives it, wherever
// the game starts; a TALVEN.INI copied alone reaches the build's data for
// whatever its folder lacks.
TEST_F(JogoTest, ACopiedDataFolderOrTalvenIniPlaysItsOwnWordListFromAnywhere) {
  apoio::DiretorioTemporario inicio;
  std::string ini = apoio::LerArquivo(MIRTALAN_DADOS "/TALVEN.INI");
  EXPECT_EQ(ini.find(MIRTALAN_DADOS), std::string::npos) << "o TALVEN.INI do build nomeia o build";
  EXPECT_EQ(apoio::LerArquivo(MIRTALAN_DADOS "/TALVEN.REG").find(MIRTALAN_DADOS), std::string::npos);

  // The whole folder, with a word list of one word.
  std::filesystem::remove_all(dir.caminho());
  std::filesystem::copy(MIRTALAN_DADOS, dir.caminho(), std::filesystem::copy_options::recursive);
  Palavras("PIPA\n");
  Partida p = Jogar("<Esc>n", inicio.caminho());
  EXPECT_EQ(p.codigo, 0);
  EXPECT_THAT(p.Eventos("palavra"), ElementsAre("palavra 0 PIPA"));
  EXPECT_THAT(p.Eventos("SpeechStart"), ElementsAre("SpeechStart 0 " + (dir / "jogo/").string()));

  // TALVEN.INI alone, naming its word list by a relative path.
  std::filesystem::remove_all(dir.caminho());
  const std::string linha = "ARQPALAVRAS=@/mirtalan.pal";
  ASSERT_NE(ini.find(linha), std::string::npos);
  apoio::EscreverArquivo(dir / "TALVEN.INI", ini.replace(ini.find(linha), linha.size(), "ARQPALAVRAS=minhas.pal"));
  apoio::EscreverArquivo(dir / "minhas.pal", "BOLA\n");
  p = Jogar("<Esc>n", inicio.caminho());
  EXPECT_EQ(p.codigo, 0);
  EXPECT_THAT(p.Eventos("palavra"), ElementsAre("palavra 0 BOLA"));
  EXPECT_THAT(p.Eventos("SpeechStart"), ElementsAre("SpeechStart 0 " MIRTALAN_DADOS "/jogo/"));
}

// The magnifier during the title: the pointer is followed while the
// recording plays, and what comes during the pause is handled when it ends,
// before the picture is hidden.
TEST_F(JogoTest, MagnifierFollowsThePointerDuringTheSplash) {
  Palavras("SOL\nSOL\n");
  Partida p = Jogar("<pause:100><rdown:400,100><pause:900><move:40,300><pause:0><rup><Esc>n");
  EXPECT_EQ(p.codigo, 0);
  std::vector<std::string> lupa;
  for (const std::string& l : p.diario)
    if (l.find(" lupa") != std::string::npos || l.find(" HidePicture") != std::string::npos) lupa.push_back(l);
  EXPECT_THAT(lupa, ElementsAre("100 lupa 200 50 320 200", "2694 lupa 20 150 320 200", "2694 lupa-fim",
                                "2694 HidePicture"));
}

TEST_F(JogoTest, LineErrorSpeaksTheLineNumberDigitByDigit) {
  Palavras(kLinhaErrada12);
  Partida p = Jogar("");
  EXPECT_THAT(p.Eventos("SpeakChar"), ElementsAre("SpeakChar 49", "SpeakChar 50"));
  // No window close: the screen keeps the messages.
  EXPECT_THAT(p.Eventos(), Not(Contains("roteiro-fim")));
  EXPECT_EQ(p.Eventos("palavras").size(), 0u);
}

// What the screen shows when the program ends on an error is left to it,
// from the text window only; an end the player asks for leaves nothing.
TEST_F(JogoTest, AWordListErrorLeavesTheTextWindowsLastLines) {
  Palavras(kLinhaErrada12);
  EXPECT_THAT(Jogar("").Eventos("texto-final"),
              ElementsAre("texto-final JOGO DA MIRTALAN", "texto-final",
                          "texto-final Em MIRTALAN.PAL, um erro na linha 12", "texto-final O programa foi cancelado."));
  Palavras("SOL\nSOL\n");
  EXPECT_THAT(Jogar("a<Ctrl+Break>").Eventos("texto-final"), testing::IsEmpty());
  EXPECT_THAT(Jogar("a<Esc>n").Eventos("texto-final"), testing::IsEmpty());
}

TEST_F(JogoTest, MissingWordListStopsTheProgram) {
  Configurar("", "/nao/existe.pal");
  Partida p = Jogar("");
  EXPECT_EQ(p.codigo, 0);
  EXPECT_EQ(p.Texto(3), "Nao achei o arquivo MIRTALAN.PAL");
  EXPECT_EQ(p.Texto(4), "O programa foi cancelado.");
}

TEST_F(JogoTest, ListLinesAreUpperCasedAndCutTo40) {
  std::string longa(45, 'a');
  Palavras(longa + "\r\n" + longa + "\n");
  Partida p = Jogar("");
  EXPECT_THAT(p.Eventos("palavra"), Contains(testing::StartsWith("palavra 0 " + std::string(40, 'A'))));
  EXPECT_EQ(p.Texto(3), std::string(40, '.') + "  -> Que");
}

TEST_F(JogoTest, ListOfOneWordPlaysItEveryRound) {
  Palavras("LUA\n");
  Partida p = Jogar("lua" "s" "lua" "s" "lua" "n");
  EXPECT_EQ(p.codigo, 0);
  EXPECT_THAT(p.Eventos("palavra"), ElementsAre("palavra 0 LUA", "palavra 0 LUA", "palavra 0 LUA"));
  EXPECT_THAT(p.Eventos("PlayNamedSound"), Contains("PlayNamedSound JGUMAPAL"));
}

// A blank line, at the end of the list or between words, is never played.
TEST_F(JogoTest, BlankLinesAreNeverARoundsWord) {
  Palavras("SOL\n\nLUA\n\n");
  std::string teclas;
  for (int i = 0; i < 9; ++i) teclas += "<Esc>s";
  Partida p = Jogar(teclas + "<Esc>n");
  EXPECT_EQ(p.codigo, 0);
  std::vector<std::string> escolhas = p.Eventos("palavra");
  ASSERT_EQ(escolhas.size(), 10u);
  for (const std::string& e : escolhas) EXPECT_THAT(e, testing::AnyOf("palavra 0 SOL", "palavra 2 LUA"));
  EXPECT_THAT(p.Eventos("PlayNamedSound"), Not(Contains("PlayNamedSound JGPARABE")));
}

TEST_F(JogoTest, RoundsChooseEachWordOncePerCycle) {
  Palavras("SOL\nLUA\nMAR\nCEU\n");
  std::string teclas;
  for (int i = 0; i < 12; ++i) teclas += "<Esc>s";
  teclas += "<Esc>n";
  Partida p = Jogar(teclas);
  std::vector<std::string> escolhas = p.Eventos("palavra");
  ASSERT_EQ(escolhas.size(), 13u);
  // Cycles of 3 rounds after the first: the flags are cleared at round 4, 7, 10, 13.
  auto distintas = [&](size_t de, size_t ate) {
    std::set<std::string> s(escolhas.begin() + de, escolhas.begin() + ate);
    return s.size() == ate - de;
  };
  EXPECT_TRUE(distintas(0, 3));
  EXPECT_TRUE(distintas(3, 6));
  EXPECT_TRUE(distintas(6, 9));
  EXPECT_TRUE(distintas(9, 12));
}

// The sound the player hears, in virtual time.

// Index of the first event at or after `de` that begins with `prefixo`.
size_t Achar(const std::vector<std::string>& e, const std::string& prefixo, size_t de = 0) {
  for (size_t i = de; i < e.size(); ++i)
    if (e[i].rfind(prefixo, 0) == 0) return i;
  return e.size();
}

TEST_F(JogoTest, RecordingsPlayInTheOrderOfTheRound) {
  Palavras("SOL\nSOL\n");
  Partida p = Jogar("a");
  std::vector<std::string> sons;
  for (const std::string& e : p.Eventos("som")) sons.push_back(e.substr(4));
  EXPECT_THAT(Trecho(sons, 0, 10),
              ElementsAre("arquivo JGINIC.wav", "arquivo JGPLIM.wav", "arquivo JGPLIM.wav", "arquivo JGPLIM.wav",
                          "arquivo JGQUELET.wav", "arquivo _65.wav", "arquivo JGTCHEN.wav", "arquivo JGCABECA.wav",
                          "arquivo JGPLIM.wav", "arquivo JGPLIM.wav"));
  // Nothing is missing and nothing is cut short when no key interrupts.
  EXPECT_TRUE(p.Eventos("som-falta").empty());
  EXPECT_TRUE(p.Eventos("corte").empty());
}

// When the first recording of that name starts, in a game without keys.
uint64_t Inicio(const Partida& p, const std::string& som) {
  for (const std::string& l : p.diario)
    if (l.find("som arquivo " + som) != std::string::npos) return std::stoull(l);
  return 0;
}

TEST_F(JogoTest, AKeyDuringTheSpellingSilencesTheRestOfIt) {
  Palavras("SOL\nSOL\n");
  // The key comes while the first signal of the word's state sounds.
  uint64_t sinal = Inicio(Jogar(""), "JGPLIM");
  ASSERT_GT(sinal, 0u);
  Partida p = Jogar("<pause:" + std::to_string(sinal + 50) + ">x");
  std::vector<std::string> e = p.Eventos();
  size_t corte = Achar(e, "corte");
  ASSERT_LT(corte, e.size());
  size_t descarte = Achar(e, "tecla 120");
  ASSERT_LT(descarte, e.size());
  ASSERT_GT(descarte, corte);
  // The other positions are still printed, but no recording starts while the key waits.
  std::vector<std::string> entre(e.begin() + long(corte), e.begin() + long(descarte));
  EXPECT_EQ(std::count(entre.begin(), entre.end(), "PlayNamedSound JGPLIM"), 2);
  EXPECT_THAT(entre, Not(Contains(testing::StartsWith("som "))));
  EXPECT_EQ(p.Texto(3), "...  -> Que letra ?");
  // The key was thrown away before the prompt, which then plays whole.
  EXPECT_EQ(e.at(descarte + 2), "som arquivo JGQUELET.wav");
}

TEST_F(JogoTest, AKeyDuringThePromptIsTheAnswer) {
  Palavras("SOL\nSOL\n");
  uint64_t pergunta = Inicio(Jogar(""), "JGQUELET");
  ASSERT_GT(pergunta, 0u);
  Partida p = Jogar("<pause:" + std::to_string(pergunta + 100) + ">s");
  std::vector<std::string> e = p.Eventos();
  size_t quelet = Achar(e, "som arquivo JGQUELET");
  ASSERT_LT(quelet + 4, e.size());
  EXPECT_EQ(e[quelet + 2], "som-parado");
  // About 100 ms of the prompt were heard (the log keeps whole milliseconds).
  EXPECT_THAT(e[quelet + 3], testing::MatchesRegex("corte (99|100) de [0-9]+ ms"));
  EXPECT_EQ(e[quelet + 4], "tecla 115");
  EXPECT_EQ(p.Texto(3), "...  -> Que letra ? S");
}

// Each ending says the word with the diphone voice after printing it.
class FinalTest : public JogoTest, public testing::WithParamInterface<const char*> {};

TEST_P(FinalTest, TheWordIsSpokenAtTheEnd) {
  Palavras("SOL\nSOL\n");
  Partida p = Jogar(GetParam());
  std::vector<std::string> e = p.Eventos();
  size_t fala = Achar(e, "SpeakText SOL");
  ASSERT_LT(fala, e.size());
  size_t imagem = Achar(e, "som imagem ", fala);
  ASSERT_LT(imagem, e.size());
  EXPECT_THAT(e[imagem], testing::EndsWith(" 11025/8/1"));
  // At least a third of a second of speech, and nothing in between.
  EXPECT_GT(std::stoul(e[imagem].substr(11)), 11025u / 3);
  EXPECT_EQ(imagem, fala + 1);
}

INSTANTIATE_TEST_SUITE_P(Finais, FinalTest, testing::Values("sol", "<Esc>", "abcdefgh"));

}  // namespace

namespace {

// Games in which another voice says the word, heard in the headless
// timeline that the game writes.
class VozOuvidaTest : public JogoTest {
 protected:
  void Voz(int tipo, const std::string& secoes = "") {
    Configurar("[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=" + std::to_string(tipo) + "\n" + secoes);
    apoio::EscreverArquivo(dir / "TALVEN.REG", apoio::LerArquivo(MIRTALAN_DADOS "/TALVEN.REG"));
    Palavras("SOL\nSOL\n");
  }
  // How many samples of the timeline between a and b ms are far from silence.
  size_t Ouvidas(long a, long b) {
    const std::string wav = apoio::LerArquivo(dir / "som.wav");
    size_t n = 0;
    for (size_t i = 44 + size_t(a) * 11025 / 1000; i < 44 + size_t(b) * 11025 / 1000 && i < wav.size(); ++i)
      n += std::abs(int(uint8_t(wav[i])) - 128) > 8;
    return n;
  }
  // Plays the round whole, to learn when the word begins (`texto`), then
  // again, into `p`, with "n" pressed 100 ms into the word, which answers
  // the replay question. Call it inside ASSERT_NO_FATAL_FAILURE.
  void CortarAPalavra(long& texto, Partida& p) {
    const Partida inteira = Jogar("sol");
    const long tecla = Quando(inteira, "tecla 108");
    texto = Quando(inteira, "voz-texto");
    ASSERT_GT(texto, tecla);
    p = Jogar("sol<pause:" + std::to_string(texto - tecla + 100) + ">n");
  }
  apoio::Variavel som{"TALVEN_SOM", (dir / "som.wav").string()};
};

// Each voice kind, as the log shows it speak the word and stop.
struct CasoVoz {
  const char* nome;
  int tipo;
  const char* inicio;  // the log's line when the back-end starts
  const char* pecas;   // the pieces of the word on their way to the sound
  const char* alheio;  // sound that must not be heard during the word
  const char* corte;   // the event of the cut when a key stops the word
  const char* formaDoCorte;
  long demoraDoCorte;  // how long after the key the sound stops, at most
  std::array<const char*, 2> paradas;  // the cut and the voice's stop, in the order they come
};

void PrintTo(const CasoVoz& caso, std::ostream* os) { *os << caso.nome; }

class OutraVozTest : public VozOuvidaTest, public testing::WithParamInterface<CasoVoz> {
 protected:
  void SetUp() override { Voz(GetParam().tipo); }
};

TEST_P(OutraVozTest, TheWordIsSpokenByTheVoiceAndHeardInTheTimeline) {
  const CasoVoz& c = GetParam();
  Partida p = Jogar("sol");
  EXPECT_EQ(p.codigo, 0);
  std::vector<std::string> e = p.Eventos();
  ASSERT_LT(Achar(e, c.inicio), e.size());
  size_t fala = Achar(e, "SpeakText SOL");
  ASSERT_LT(fala, e.size());
  EXPECT_EQ(e.at(fala + 1), "voz-texto SOL");
  size_t fim = Achar(e, "voz-fim", fala);
  ASSERT_LT(fim, e.size());
  // The diphone voice says nothing of it: the pieces go the voice's way.
  std::vector<std::string> entre(e.begin() + long(fala), e.begin() + long(fim));
  EXPECT_THAT(entre, Contains(testing::MatchesRegex(c.pecas)));
  EXPECT_THAT(entre, Not(Contains(testing::MatchesRegex(c.alheio))));
  // The next recording waits for the end of the word.
  EXPECT_LT(fim, Achar(e, "som arquivo", fala));
  const long t0 = Quando(p, "voz-texto"), t1 = Quando(p, "voz-fim");
  EXPECT_GT(t1, t0 + 200);
  EXPECT_GT(Ouvidas(t0, t1), 11025u / 20);
  // Its end is logged once, and the keys that find it silent stop nothing.
  EXPECT_EQ(std::count(e.begin(), e.end(), "voz-fim"), 1);
  EXPECT_THAT(e, Not(Contains("voz-parada")));
}

TEST_P(OutraVozTest, AKeyDuringTheWordSilencesItAndIsReadByTheGame) {
  const CasoVoz& c = GetParam();
  long texto = 0;
  Partida p;
  ASSERT_NO_FATAL_FAILURE(CortarAPalavra(texto, p));
  EXPECT_EQ(p.codigo, 0);
  std::vector<std::string> e = p.Eventos();
  const size_t corte = Achar(e, c.corte);
  ASSERT_LT(corte, e.size());
  EXPECT_THAT(e[corte], testing::MatchesRegex(c.formaDoCorte));
  const long cortada = Quando(p, c.corte);
  EXPECT_GE(cortada, texto + 100);
  EXPECT_LE(cortada, texto + 100 + c.demoraDoCorte);
  // The voice is stopped once, and all of it comes before the game reads
  // the key; the cut word is not logged as ended.
  EXPECT_EQ(std::count(e.begin(), e.end(), "voz-parada"), 1);
  const size_t primeira = Achar(e, c.paradas[0]), segunda = Achar(e, c.paradas[1]), tecla = Achar(e, "tecla 110");
  EXPECT_LT(primeira, segunda);
  EXPECT_LT(segunda, tecla);
  EXPECT_LT(tecla, e.size());
  EXPECT_THAT(e, Not(Contains("voz-fim")));
  // Nothing of the word is heard after the key.
  EXPECT_GT(Ouvidas(texto, texto + 100), 0u);
  EXPECT_EQ(Ouvidas(cortada + 1, cortada + 2000), 0u);
}

// The system voices on the espeak-ng library (kind 54: the asynchronous
// voice; kind 4: the engine with its notices) are heard through the stream
// voice, which is cut after the voice is stopped: the voice's busy test waits
// up to 20 ms, and the engine's stop 50 ms before it resets the audio. The
// phonetic engine (kind 3) on our own synthesizer library and voice is heard
// in 16 kHz chunks through the wave player, whose busy test stops the sound
// itself, at once, before the voice is told.
INSTANTIATE_TEST_SUITE_P(
    Tipos, OutraVozTest,
    testing::Values(CasoVoz{"espeak54", 54, "voz-inicio 54 ", "fluxo .*", "som imagem .*", "fluxo-corte",
                            "fluxo-corte [0-9]+ de [0-9]+ ms", 20, {"voz-parada", "fluxo-corte"}},
                    CasoVoz{"espeak4", 4, "voz-inicio 4 ", "fluxo .*", "som imagem .*", "fluxo-corte",
                            "fluxo-corte [0-9]+ de [0-9]+ ms", 50, {"voz-parada", "fluxo-corte"}},
                    CasoVoz{"motor3", 3, "voz-inicio 3 motor mirvoz", "som imagem [0-9]+ 16000/16/1",
                            "som imagem [0-9]+ 11025/8/1", "som-parado", "som-parado", 0,
                            {"som-parado", "voz-parada"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// A speech service that cannot be reached leaves the word to the diphone
// voice, and the reason in the log.
TEST_F(VozOuvidaTest, WithoutTheSpeechServiceTheDiphoneVoiceSaysTheWord) {
  apoio::Variavel endereco{"SPEECHD_ADDRESS", "unix_socket:/nonexistent/fala.sock"};
  Voz(5);
  Partida p = Jogar("sol");
  std::vector<std::string> e = p.Eventos();
  EXPECT_THAT(e, Contains(testing::StartsWith("voz-falha 5 speech-dispatcher: ")));
  EXPECT_THAT(e, Not(Contains(testing::StartsWith("voz-texto"))));
  size_t fala = Achar(e, "SpeakText SOL");
  ASSERT_LT(fala, e.size());
  EXPECT_THAT(e.at(fala + 1), testing::StartsWith("som imagem "));
}

// The phonetic engine without its library, voice or language files.
TEST_F(VozOuvidaTest, WithoutAUsableLibraryOrVoiceTheDiphoneVoiceSpeaks) {
  const struct {
    const char* caso;
    std::string bibliotecas;  // LD_LIBRARY_PATH
    std::string ini;
  } casos[] = {
      {"uma biblioteca sem uma das funcoes", MBROLA_INCOMPLETO_DIR, ""},
      {"uma voz que nao existe", "", "[KORUMTTS]\nMBROLA_DB=/nao/existe\n"},
      {"arquivos de lingua ausentes", "", "[KORUMTTS]\nMBROLA_DB=mirvoz\nDIR=" MIRTALAN_DADOS "/motor\nBASE=nenhuma\n"},
      // Its rules open but cannot be read.
      {"regras ilegiveis", "", "[KORUMTTS]\nMBROLA_DB=mirvoz\nDIR=" + (dir / "motor").string() + "\nBASE=portug\n"},
  };
  std::filesystem::copy(MIRTALAN_DADOS "/motor", dir / "motor");
  std::filesystem::remove(dir / "motor" / "portug.nrl");
  std::filesystem::create_symlink("/proc/self/mem", dir / "motor" / "portug.nrl");
  for (const auto& c : casos) {
    apoio::Variavel bibliotecas{"LD_LIBRARY_PATH", c.bibliotecas};
    Voz(3, c.ini);
    Partida p = Jogar("sol");
    EXPECT_EQ(p.codigo, 0) << c.caso;
    std::vector<std::string> e = p.Eventos();
    EXPECT_LT(Achar(e, "voz-falha 3 "), e.size()) << c.caso;
    if (c.ini.find(dir.caminho().string()) != std::string::npos) {
      EXPECT_THAT(e, Contains("voz-falha 3 Erro na base de dados de portugu\xC3\xAAs"));
    }
    size_t fala = Achar(e, "SpeakText SOL");
    ASSERT_LT(fala, e.size()) << c.caso;
    EXPECT_THAT(e.at(fala + 1), testing::MatchesRegex("som imagem [0-9]+ 11025/8/1")) << c.caso;
  }
}

}  // namespace
