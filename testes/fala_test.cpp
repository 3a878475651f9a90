// The fala command line, run as a program on the build's data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "apoio.h"
#include "plataforma/wav.h"

using testing::ElementsAre;

namespace {

struct Saida {
  int codigo;
  std::string texto;
};

Saida Rodar(const std::string& argumentos, const std::string& sistema = MIRTALAN_DADOS) {
  std::string comando = "TALVEN_DIR='" + sistema + "' '" FALA_BINARIO "' " + argumentos + " 2>&1";
  Saida s{-1, ""};
  if (std::FILE* p = popen(comando.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) s.texto.append(buffer, n);
    int estado = pclose(p);
    s.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  }
  return s;
}

TEST(FalaTest, PrintsWhatEachStageMakesOfItsInput) {
  EXPECT_EQ(Rodar("--numero 2500").texto, "dois mil e quinhentos\n");
  EXPECT_EQ(Rodar("--numero 1000000").texto, "um milhão \n");
  // UTF-8 from the terminal reaches the rules as Windows-1252.
  EXPECT_EQ(Rodar("--fonetica 'Casa da mãe'").texto, "[ k/A/ z/a][ d/a][ m/A~y]\n");
  EXPECT_THAT(apoio::Linhas(Rodar("--sons '007, fim'").texto),
              testing::ElementsAre("arquivo _zero.wav", "arquivo _zero.wav", testing::MatchesRegex("imagem [0-9]+"),
                                   "arquivo _44.wav", "pausa 150", testing::MatchesRegex("imagem [0-9]+")));
  Saida difones = Rodar("--difones '[ k/A/ z/a][ /_,]'");
  EXPECT_THAT(apoio::Linhas(difones.texto),
              testing::ElementsAre(testing::MatchesRegex("unidade \\$KA [0-9]+"),
                                   testing::MatchesRegex("unidade \\$ZA [0-9]+"), "silencio 700", "silencio 4000"));
}

TEST(FalaTest, TellsWhatTheDatabaseLacks) {
  // "q" is no phoneme of ours: the unit is missing, its replacement is a
  // noise burst for "$Q" and the vowel.
  EXPECT_THAT(apoio::Linhas(Rodar("--difones '[ q/i]'").texto),
              testing::ElementsAre("ruido 300", testing::MatchesRegex("unidade \\$I [0-9]+"), "falta $QI"));
}

TEST(FalaTest, WritesWhatWouldBeHeard) {
  apoio::DiretorioTemporario dir;
  std::string arquivo = (dir / "fala.wav").string();
  EXPECT_EQ(Rodar("--wav '" + arquivo + "' 'bom dia'").codigo, 0);
  std::string wav = apoio::LerArquivo(arquivo);
  plataforma::ImagemWav lido;
  ASSERT_TRUE(plataforma::LerImagemWav(reinterpret_cast<const uint8_t*>(wav.data()), wav.size(), lido));
  EXPECT_EQ(lido.formato.taxa, 11025u);
  // Three syllables, at most nine a second.
  EXPECT_GT(lido.bytes, 11025u / 3);
}

// An output file that cannot be created stops either writer at once, with
// the file's name and the reason.
TEST(FalaTest, AnOutputFileThatCannotBeCreatedIsNamedWithTheReason) {
  apoio::DiretorioTemporario dir;
  const std::string arquivo = (dir / "nao-existe" / "fala.wav").string();
  for (const char* modo : {"--wav", "--motor-wav"}) {
    Saida s = Rodar(std::string(modo) + " '" + arquivo + "' 'bom dia'");
    EXPECT_EQ(s.codigo, 1) << modo;
    EXPECT_EQ(s.texto, "fala: nao consegui criar " + arquivo + ": " + std::strerror(ENOENT) + "\n") << modo;
  }
}

TEST(FalaTest, BadUseIsExplained) {
  const Saida ajuda = Rodar("--help");
  EXPECT_EQ(ajuda.codigo, 0);
  EXPECT_EQ(ajuda.texto.rfind("uso: fala --fonetica TEXTO", 0), 0u) << ajuda.texto;
  EXPECT_EQ(Rodar("").codigo, 2);
  EXPECT_THAT(Rodar("--numero -1").texto, testing::HasSubstr("0 a 4294967295"));
  EXPECT_EQ(Rodar("--numero 99999999999").codigo, 2);
}

// A configuration whose engine data is a small fixture.
class FalaMotorTest : public testing::Test {
 protected:
  void SetUp() override {
    Escrever("TALVEN.INI", "[KORUMTTS]\nDIR=" + (dir / "motor").string() + "\n[SERVFALA]\nVELOCIDADE=3\nTOM=11\n");
    Escrever("motor/portug.nrl", "(C)=k\n(A)=a\n(S)%=s2\n(S)=s\n(\xC9)=ee\n");
    Escrever("motor/portug.exc", "CA=C\xC9\n");
    Escrever("motor/portug.abr", "sr=senhor\n");
    Escrever("motor/portug.pro",
             "[DURA\xC7\xC3O]\na=100\n[CHAVES]\n[PROS\xD3" "DIA]\nHERTZ=100\nTABHERTZ=0,1,2,3,4,5,60,70,80,90\n||=678\n");
    Escrever("motor/portug.dfn", "_ k\nk a\na s2\ns2 _\n_ _\n");
  }
  void Escrever(const std::string& nome, const std::string& conteudo) { apoio::EscreverArquivo(dir / nome, conteudo); }
  Saida Motor(const std::string& argumentos) { return Rodar(argumentos, dir.caminho().string()); }
  Saida ComSintetizador(const std::string& argumentos) {
    return Rodar(argumentos, dir.caminho().string() + "' LD_LIBRARY_PATH='" MBROLA_FALSO_DIR);
  }
  apoio::DiretorioTemporario dir;
};

TEST_F(FalaMotorTest, ShowsEachStageOfTheEngine) {
  EXPECT_EQ(Motor("--motor-texto 'Sr. casas, 2'").texto, "senhor casas, dois \n");
  EXPECT_EQ(Motor("--motor-tonica 'caf\xC3\xA9'").texto, "4\n");
  EXPECT_EQ(Motor("--motor-tonica ''").texto, "0\n");
  // UTF-8 in and out; the exception is found after the S is stripped.
  EXPECT_EQ(Motor("--motor-excecao cas").texto, "C\xC3\x89S\n");
  EXPECT_EQ(Motor("--motor-excecao ''").texto, "\n");
  // VELOCIDADE 3 and TOM 11: durations times 0.6, pitch doubled.
  EXPECT_THAT(apoio::Linhas(Motor("--pho casas").texto),
              ElementsAre(";", "_ 60 50 120", "", ";casas", "k 60 50 120", "a 87 80 140", "_ 50", "s 87", "_ 50",
                          "a 87", "s2 87 50 160", "", "_ 60 50 160"));
  EXPECT_THAT(apoio::Linhas(Motor("--motor-etapas ca").texto),
              ElementsAre("# texto", "ca", "# fichas", "[--]", "[XX]ca", "# padroes", "678|", "678|ca", "# fonemas",
                          ";678|", "__", "", ";678|ca", "k", "ee", "", "__", "# linhas", ";", "_ 60 50 120", "",
                          ";ca", "k 60 50 120", "_ 50", "ee 60", "", "_ 50", "_ 60"));
}

// The fake synthesizer gives 16 samples for every millisecond of a line.
TEST_F(FalaMotorTest, SpeaksThroughTheSynthesizerIntoChunksOrAFile) {
  // 628 ms in all: the image fills up to 15392 bytes before the last
  // phoneme's 2784 would pass 16000.
  EXPECT_THAT(apoio::Linhas(ComSintetizador("--motor-sons casas").texto), ElementsAre("imagem 15392", "imagem 4704"));
  const std::string saida = (dir / "motor.wav").string();
  EXPECT_EQ(ComSintetizador("--motor-wav '" + saida + "' casas").codigo, 0);
  std::string wav = apoio::LerArquivo(saida);
  plataforma::ImagemWav lido;
  ASSERT_TRUE(plataforma::LerImagemWav(reinterpret_cast<const uint8_t*>(wav.data()), wav.size(), lido));
  EXPECT_EQ(lido.formato.taxa, 16000u);
  EXPECT_EQ(lido.formato.bits, 16u);
  EXPECT_EQ(lido.bytes, 628u * 32);
  std::filesystem::remove(dir / "motor/portug.abr");
  Saida falha = ComSintetizador("--motor-sons casas");
  EXPECT_EQ(falha.codigo, 1);
  EXPECT_EQ(falha.texto, "fala: Erro no arquivo de abreviaturas\n");
}

TEST_F(FalaMotorTest, FailuresShowTheMessagesAndTheEngineError) {
  Escrever("motor/portug.pro", "[DURA\xC7\xC3O]\na=x\n[CHAVES]\nsem igual\n[PROS\xD3" "DIA]\n");
  Saida s = Motor("--pho casa");
  EXPECT_EQ(s.codigo, 1);
  EXPECT_EQ(s.texto,
            "Configura\xC3\xA7\xC3\xA3o da pros\xC3\xB3" "dia: fonema errado: a=x\n"
            "Configura\xC3\xA7\xC3\xA3o da pros\xC3\xB3" "dia: chave errada: sem igual\n"
            "Erro no arquivo de pros\xC3\xB3" "dia\n");
  // A bad duration alone is shown, and the stages run.
  Escrever("motor/portug.pro", "[DURA\xC7\xC3O]\na=x\n[CHAVES]\n[PROS\xD3" "DIA]\n");
  s = Motor("--motor-texto a");
  EXPECT_EQ(s.codigo, 0);
  EXPECT_EQ(s.texto, "Configura\xC3\xA7\xC3\xA3o da pros\xC3\xB3" "dia: fonema errado: a=x\na\n");
  std::filesystem::remove(dir / "motor/portug.abr");
  s = Motor("--motor-texto a");
  EXPECT_EQ(s.codigo, 1);
  EXPECT_THAT(s.texto, testing::EndsWith("Erro no arquivo de abreviaturas\n"));
  std::filesystem::remove(dir / "motor/portug.nrl");
  EXPECT_THAT(Motor("--motor-tonica a").texto, testing::EndsWith("Erro na base de dados de portugu\xC3\xAAs\n"));
}

}  // namespace

namespace {

// The lines of one kind's section of `fala --vozes`.
std::vector<std::string> Secao(const std::vector<std::string>& linhas, const std::string& cabecalho) {
  std::vector<std::string> r;
  auto i = std::find(linhas.begin(), linhas.end(), cabecalho);
  if (i == linhas.end()) {
    ADD_FAILURE() << "sem a seção " << cabecalho;
    return r;
  }
  for (++i; i < linhas.end() && i->rfind("  ", 0) == 0; ++i) r.push_back(*i);
  return r;
}

TEST(FalaTest, ListsTheSystemVoicesOfEachKindByTheirNumber) {
  // No speech service at this address, and none is started for it.
  apoio::Variavel endereco{"SPEECHD_ADDRESS", "unix_socket:/nonexistent/fala.sock"};
  Saida s = Rodar("--vozes");
  EXPECT_EQ(s.codigo, 0);
  std::vector<std::string> linhas = apoio::Linhas(s.texto);
  std::vector<std::string> servico = Secao(linhas, "TIPOSAPI=5: speech-dispatcher");
  ASSERT_EQ(servico.size(), 1u);
  EXPECT_THAT(servico[0], testing::StartsWith("  indisponivel: speech-dispatcher: "));
  std::vector<std::string> vozes = Secao(linhas, "TIPOSAPI=54: espeak-ng");
  ASSERT_GT(vozes.size(), 10u);
  EXPECT_EQ(vozes[0], "  VOZ=1 Portuguese (Brazil)");
  for (size_t i = 0; i < vozes.size(); ++i) EXPECT_THAT(vozes[i], testing::StartsWith("  VOZ=" + std::to_string(i + 1) + " "));
  // The engine's modes are the same voices in the same order.
  EXPECT_EQ(Secao(linhas, "TIPOSAPI=4: espeak-ng, modos do motor"), vozes);
}

}  // namespace
