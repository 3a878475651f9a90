// The game started headless on a copy of its data in which one file (or
// every file of a recording directory) is missing, empty, truncated or
// random bytes, or opens but cannot be read: it ends with code 0, shows the
// message for what cannot be used or plays on with what it has, and writes
// nothing into its data.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "apoio.h"

namespace fs = std::filesystem;

namespace {

// Ilegivel: a link to /proc/self/mem, which opens and fails at the first read.
enum class Falha { Falta, Vazio, Cortado, Aleatorio, Ilegivel };

struct CasoFalha {
  const char* alvo;  // a file of the data copy, or a recording directory ending in "/"
  Falha falha;
  std::string mensagem;  // on the final screen; empty: the game plays a round
};

void PrintTo(const CasoFalha& c, std::ostream* os) { *os << c.alvo << " " << int(c.falha); }

// Every file under the directory with its size and time of change.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Retrato(const fs::path& dir) {
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> r;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && !e.is_symlink()) r[e.path().string()] = {e.file_size(), e.last_write_time()};
  return r;
}

void Estragar(const fs::path& arquivo, Falha falha, std::mt19937& gerador) {
  std::string conteudo = apoio::LerArquivo(arquivo);
  switch (falha) {
    case Falha::Falta: fs::remove(arquivo); return;
    case Falha::Ilegivel:
      fs::remove(arquivo);
      fs::create_symlink("/proc/self/mem", arquivo);
      return;
    case Falha::Vazio: conteudo.clear(); break;
    case Falha::Cortado: conteudo.resize(conteudo.size() / 3); break;
    case Falha::Aleatorio:
      for (char& c : conteudo) c = char(gerador());
      break;
  }
  apoio::EscreverArquivo(arquivo, conteudo);
}

class FalhasTest : public testing::TestWithParam<CasoFalha> {
 protected:
  void SetUp() override {
    for (const char* sub : {"jogo", "letras", "difones"})
      fs::copy(fs::path(MIRTALAN_DADOS) / sub, dados / sub, fs::copy_options::recursive);
    fs::copy_file(fs::path(MIRTALAN_DADOS) / "mirtalan.pal", dados / "mirtalan.pal");
    const std::string d = dados.caminho().string();
    apoio::EscreverArquivo(dados / "TALVEN.INI", "[MIRTALAN]\nDIRMIRTALAN=" + d + "/jogo\nARQPALAVRAS=" + d +
                                                     "/mirtalan.pal\n[TRADUTOR]\nDIRLETRAS=" + d +
                                                     "/letras\nDIRDIFONES=" + d + "/difones\n" +
                                                     apoio::LerArquivo(MIRTALAN_DADOS "/TALVEN.INI"));
  }

  apoio::DiretorioTemporario dados, saida;
};

TEST_P(FalhasTest, EndsWithTheMessageOrPlaysOnAndWritesNothing) {
  const CasoFalha& c = GetParam();
  std::mt19937 gerador(17);
  const fs::path alvo = dados / c.alvo;
  if (std::string(c.alvo).back() == '/') {
    if (c.falha == Falha::Falta || c.falha == Falha::Vazio) fs::remove_all(alvo);
    if (c.falha == Falha::Vazio) fs::create_directory(alvo);
    if (c.falha == Falha::Cortado || c.falha == Falha::Aleatorio)
      for (const auto& e : fs::directory_iterator(alvo)) Estragar(e.path(), c.falha, gerador);
  } else {
    Estragar(alvo, c.falha, gerador);
  }
  const auto antes = Retrato(dados.caminho());

  // A letter, giving up, and "n"; or, after a start-up error, a line for it.
  apoio::EscreverArquivo(saida / "teclas", "a<Esc>n<Enter>");
  const std::string comando = "cd '" + saida.caminho().string() + "' && TALVEN_DIR='" + dados.caminho().string() +
                              "' TALVEN_TELA=nenhuma TALVEN_TECLAS=teclas TALVEN_DIARIO=diario "
                              "TALVEN_TELA_FINAL=tela timeout 60 " MIRTALAN_BINARIO " >saida 2>&1";
  const int estado = std::system(comando.c_str());
  ASSERT_TRUE(WIFEXITED(estado));
  EXPECT_EQ(WEXITSTATUS(estado), 0) << apoio::LerArquivo(saida / "saida");

  const std::string tela = apoio::LerArquivo(saida / "tela");
  const std::string diario = apoio::LerArquivo(saida / "diario");
  if (c.mensagem.empty()) {
    EXPECT_NE(diario.find(" palavra "), std::string::npos) << "nenhuma rodada começou\n" << tela;
  } else {
    EXPECT_NE(tela.find(c.mensagem), std::string::npos) << tela;
    // A file that cannot be read is named.
    if (c.falha == Falha::Ilegivel) {
      EXPECT_NE(tela.find(alvo.filename().string()), std::string::npos) << tela;
    }
    EXPECT_EQ(diario.find(" palavra "), std::string::npos) << "uma rodada começou apesar da falha";
  }
  EXPECT_EQ(Retrato(dados.caminho()), antes) << "o jogo escreveu nos seus dados";
}

const std::string kSemPalavras = "Nao ha palavras em MIRTALAN.PAL";
const std::string kIlegivel = "Erro de leitura no arquivo ";
const std::string kErroVoz = "Erro de inicializa\xE7\xE3o: 1", kErroRegras = "Erro de inicializa\xE7\xE3o: 2";

INSTANTIATE_TEST_SUITE_P(
    Dados, FalhasTest,
    testing::Values(
        CasoFalha{"mirtalan.pal", Falha::Falta, "Nao achei o arquivo MIRTALAN.PAL"},
        CasoFalha{"mirtalan.pal", Falha::Vazio, kSemPalavras},
        CasoFalha{"mirtalan.pal", Falha::Cortado, ""},
        CasoFalha{"mirtalan.pal", Falha::Aleatorio, "Em MIRTALAN.PAL, um erro na linha 1"},
        CasoFalha{"mirtalan.pal", Falha::Ilegivel, kIlegivel},
        // Recordings that cannot be played are skipped, and the game goes on.
        CasoFalha{"jogo/", Falha::Falta, ""}, CasoFalha{"jogo/", Falha::Vazio, ""},
        CasoFalha{"jogo/", Falha::Cortado, ""}, CasoFalha{"jogo/", Falha::Aleatorio, ""},
        CasoFalha{"letras/", Falha::Falta, kErroVoz}, CasoFalha{"letras/", Falha::Vazio, ""},
        CasoFalha{"letras/", Falha::Cortado, ""}, CasoFalha{"letras/", Falha::Aleatorio, ""},
        // A splash picture that cannot be read is not shown, and the game goes on.
        CasoFalha{"jogo/mirtalan.bmp", Falha::Falta, ""}, CasoFalha{"jogo/mirtalan.bmp", Falha::Vazio, ""},
        CasoFalha{"jogo/mirtalan.bmp", Falha::Cortado, ""}, CasoFalha{"jogo/mirtalan.bmp", Falha::Aleatorio, ""},
        // A unit database that opens is read within its bounds, whatever it holds.
        CasoFalha{"difones/DIFBR.IND", Falha::Falta, kErroVoz}, CasoFalha{"difones/DIFBR.IND", Falha::Vazio, ""},
        CasoFalha{"difones/DIFBR.IND", Falha::Cortado, ""}, CasoFalha{"difones/DIFBR.IND", Falha::Aleatorio, ""},
        CasoFalha{"difones/DIFBR.IND", Falha::Ilegivel, kIlegivel},
        CasoFalha{"difones/DIFBR.DIF", Falha::Falta, kErroVoz}, CasoFalha{"difones/DIFBR.DIF", Falha::Vazio, ""},
        CasoFalha{"difones/DIFBR.DIF", Falha::Cortado, ""}, CasoFalha{"difones/DIFBR.DIF", Falha::Aleatorio, ""},
        // Units are read while speaking: one that cannot be read is silence.
        CasoFalha{"difones/DIFBR.DIF", Falha::Ilegivel, ""},
        CasoFalha{"difones/regras.rgr", Falha::Falta, kErroRegras},
        CasoFalha{"difones/regras.rgr", Falha::Vazio, ""}, CasoFalha{"difones/regras.rgr", Falha::Cortado, ""},
        CasoFalha{"difones/regras.rgr", Falha::Aleatorio, ""},
        CasoFalha{"difones/regras.rgr", Falha::Ilegivel, kIlegivel},
        CasoFalha{"difones/portug.exc", Falha::Falta, kErroRegras},
        CasoFalha{"difones/portug.exc", Falha::Vazio, ""}, CasoFalha{"difones/portug.exc", Falha::Cortado, ""},
        CasoFalha{"difones/portug.exc", Falha::Aleatorio, ""},
        CasoFalha{"difones/portug.exc", Falha::Ilegivel, kIlegivel},
        // Without its own TALVEN.INI the game finds no voice database.
        CasoFalha{"TALVEN.INI", Falha::Falta, kErroVoz}, CasoFalha{"TALVEN.INI", Falha::Vazio, kErroVoz},
        CasoFalha{"TALVEN.INI", Falha::Cortado, kErroVoz}, CasoFalha{"TALVEN.INI", Falha::Aleatorio, kErroVoz}));

}  // namespace
