// INI reading and the configuration lookup with "@" expansion.
#include <gtest/gtest.h>

#include "apoio.h"
#include "plataforma/arquivos.h"
#include "plataforma/ini.h"
#include "plataforma/texto1252.h"
#include "tradutor/frontend/configuracao.h"

namespace {

class IniTest : public testing::Test {
 protected:
  apoio::DiretorioTemporario sistema, inicio;
  apoio::Variavel talvenDir{"TALVEN_DIR", sistema.caminho().string()};
};

TEST_F(IniTest, PrivateProfileSemantics) {
  apoio::EscreverArquivo(sistema / "TALVEN.INI",
                         "; comentario\r\n"
                         "[Video]\r\n"
                         "  Fonte =  Courier New  \r\n"
                         "fonte=segunda\r\n"
                         "ASPAS=\"  com brancos  \"\r\n"
                         "APOSTROFO='x'\r\n"
                         "VAZIA=\r\n"
                         "LONGA=" + std::string(300, 'L') + "\r\n"
                         "[outra]\r\n"
                         "FONTE=outra\r\n"
                         "[VIDEO]\r\n"
                         "NOVA=duplicada\r\n");
  struct {
    const char *secao, *chave, *padrao;
    size_t tamanho;
    std::string esperado;
  } casos[] = {
      {"VIDEO", "FONTE", "", 80, "Courier New"},     {"video", "fonte", "", 80, "Courier New"},
      {"VIDEO", "ASPAS", "", 80, "  com brancos  "}, {"VIDEO", "APOSTROFO", "", 80, "x"},
      {"VIDEO", "VAZIA", "padrao", 80, ""},          {"VIDEO", "FALTA", "padrao", 80, "padrao"},
      {"NADA", "FONTE", "p", 80, "p"},               {"VIDEO", "LONGA", "", 255, std::string(254, 'L')},
      {"VIDEO", "FONTE", "", 5, "Cour"},             {"OUTRA", "FONTE", "", 80, "outra"},
      // Only the first section of a name is searched.
      {"VIDEO", "NOVA", "nao", 80, "nao"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(plataforma::LerPerfil("TALVEN.INI", c.secao, c.chave, c.padrao, c.tamanho), c.esperado)
        << c.secao << "/" << c.chave;
}

TEST_F(IniTest, FilesAreFoundWithoutRegardToCaseAndBackslashes) {
  apoio::EscreverArquivo(sistema / "Talven.ini", "[A]\nB=1\n");
  EXPECT_EQ(plataforma::LerPerfil("TALVEN.INI", "A", "B", "", 80), "1");
  apoio::EscreverArquivo(sistema / "sub" / "_65.WAV", "x");
  EXPECT_TRUE(plataforma::ArquivoExiste((sistema.caminho() / "sub").string() + "\\_65.wav"));
  EXPECT_FALSE(plataforma::ArquivoExiste((sistema / "sub").string()));
}

TEST_F(IniTest, ConfigValueComesFromTheSystemDirectoryFirst) {
  apoio::EscreverArquivo(inicio / "TALVEN.INI", "[MIRTALAN]\nDIRMIRTALAN=do inicio\n[TALVEN]\nX=t\n");
  frontend::Configuracao configuracao(inicio.caminho().string(), "");
  EXPECT_EQ(configuracao.GetConfigValue("MIRTALAN", "DIRMIRTALAN"), "do inicio");
  EXPECT_EQ(configuracao.GetConfigValue("", "X"), "t");
  apoio::EscreverArquivo(sistema / "TALVEN.INI", "[MIRTALAN]\nDIRMIRTALAN=do sistema\n");
  EXPECT_EQ(configuracao.GetConfigValue("MIRTALAN", "DIRMIRTALAN"), "do sistema");
  EXPECT_EQ(configuracao.GetConfigValue("", "X"), "");
}

// An installed program falls back on the TALVEN.INI installed with its data,
// after the system directory's and the start-up directory's copies.
TEST_F(IniTest, InstalledDefaultIsLookedUpLast) {
  apoio::DiretorioTemporario instalado;
  apoio::EscreverArquivo(instalado / "TALVEN.INI", "[S]\nK=instalado\n");
  struct {
    bool noSistema, noInicio, programaInstalado;
    const char* esperado;
  } casos[] = {
      {false, false, true, "instalado"}, {false, true, true, "inicio"},  {true, true, true, "sistema"},
      {true, false, true, "sistema"},    {false, false, false, ""},      {false, true, false, "inicio"},
  };
  for (const auto& c : casos) {
    std::filesystem::remove(sistema / "TALVEN.INI");
    std::filesystem::remove(inicio / "TALVEN.INI");
    if (c.noSistema) apoio::EscreverArquivo(sistema / "TALVEN.INI", "[S]\nK=sistema\n");
    if (c.noInicio) apoio::EscreverArquivo(inicio / "TALVEN.INI", "[S]\nK=inicio\n");
    frontend::Configuracao configuracao(inicio.caminho().string(),
                                        c.programaInstalado ? instalado.caminho().string() : "");
    EXPECT_EQ(configuracao.GetConfigValue("S", "K"), c.esperado)
        << c.noSistema << c.noInicio << c.programaInstalado;
  }
}

// Without PGMTALVEN, "@" is the folder of the file read, so that a copied
// data folder is a configuration of its own; what that folder lacks comes
// from the program's data, so that a copy of the program's file alone works.
TEST_F(IniTest, AtStandsForTheFolderOfTheFileReadOrForTheProgramData) {
  apoio::DiretorioTemporario instalado;
  const std::string dados = instalado.caminho().string();
  apoio::EscreverArquivo(instalado / "TALVEN.INI", "[MIRTALAN]\nDIRMIRTALAN=@/jogo\n");
  apoio::EscreverArquivo(instalado / "jogo" / "JGINIC.wav", "x");
  frontend::Configuracao configuracao(inicio.caminho().string(), dados);
  struct {
    const char* ini;  // the system directory's TALVEN.INI; null: none
    bool jogoNoSistema;
    std::string esperado;
  } casos[] = {
      {nullptr, false, dados + "/jogo"},
      {"[MIRTALAN]\nDIRMIRTALAN=@/jogo\n", true, sistema.caminho().string() + "/jogo"},
      {"[MIRTALAN]\nDIRMIRTALAN=@/jogo\n", false, dados + "/jogo"},
      {"[MIRTALAN]\nDIRMIRTALAN=@/nada\n", false, sistema.caminho().string() + "/nada"},
      {"[MIRTALAN]\nDIRMIRTALAN=@/jogo\n[TALVEN]\nPGMTALVEN=/fam\n", true, "/fam/jogo"},
  };
  for (const auto& c : casos) {
    std::filesystem::remove(sistema / "TALVEN.INI");
    std::filesystem::remove_all(sistema / "jogo");
    if (c.ini) apoio::EscreverArquivo(sistema / "TALVEN.INI", c.ini);
    if (c.jogoNoSistema) std::filesystem::create_directory(sistema / "jogo");
    EXPECT_EQ(configuracao.GetConfigValue("MIRTALAN", "DIRMIRTALAN"), c.esperado)
        << (c.ini ? c.ini : "(instalado)") << c.jogoNoSistema;
  }
}

// A relative path is taken from the folder of the file that gives it, not
// from the directory the program started in; the system directory may be
// named relatively too.
TEST_F(IniTest, RelativePathsAreTakenFromTheFolderOfTheFile) {
  apoio::DiretorioTemporario outro;
  const std::string pasta = sistema.caminho().string();
  frontend::Configuracao configuracao(inicio.caminho().string(), "");
  struct {
    const char* valor;  // null: no key
    std::string esperado;
  } casos[] = {
      {"minhas.pal", pasta + "/minhas.pal"},
      {"listas\\escola.pal", pasta + "/listas/escola.pal"},
      {"/opt/listas/x.pal", "/opt/listas/x.pal"},
      {"c:\\listas\\x.pal", "c:\\listas\\x.pal"},
      {"@/x.pal", pasta + "/x.pal"},
      {"", ""},
      {nullptr, ""},
  };
  for (const auto& c : casos) {
    apoio::EscreverArquivo(sistema / "TALVEN.INI",
                           c.valor ? "[MIRTALAN]\nARQPALAVRAS=" + std::string(c.valor) + "\n" : "[MIRTALAN]\n");
    EXPECT_EQ(configuracao.Caminho("MIRTALAN", "ARQPALAVRAS"), c.esperado) << (c.valor ? c.valor : "(sem chave)");
  }
  EXPECT_EQ(configuracao.GetConfigValue("MIRTALAN", "ARQPALAVRAS"), "") << "only paths are made whole";
  apoio::EscreverArquivo(sistema / "TALVEN.INI", "[MIRTALAN]\nARQPALAVRAS=minhas.pal\n");
  EXPECT_EQ(configuracao.GetConfigValue("MIRTALAN", "ARQPALAVRAS"), "minhas.pal") << "only paths are made whole";

  // The synthesizer's directories, read from the system directory's file,
  // follow the same rule: the folder's own, else the program's data; the
  // default stands for a missing key.
  apoio::EscreverArquivo(sistema / "TALVEN.INI", "[TRADUTOR]\nDIRLETRAS=letras\n");
  const auto antes = std::filesystem::current_path();
  std::filesystem::current_path(outro.caminho());
  apoio::Variavel relativo{"TALVEN_DIR", std::filesystem::relative(sistema.caminho()).string()};
  const std::string programa = outro.caminho().string();
  EXPECT_EQ(plataforma::LerCaminhoDoPerfil("TALVEN.INI", "TRADUTOR", "DIRLETRAS", "/padrao", 80, programa),
            pasta + "/letras");
  std::filesystem::create_directory(outro / "letras");
  EXPECT_EQ(plataforma::LerCaminhoDoPerfil("TALVEN.INI", "TRADUTOR", "DIRLETRAS", "/padrao", 80, programa),
            programa + "/letras")
      << "the program's data, for what the folder lacks";
  std::filesystem::create_directory(sistema / "letras");
  EXPECT_EQ(plataforma::LerCaminhoDoPerfil("TALVEN.INI", "TRADUTOR", "DIRLETRAS", "/padrao", 80, programa),
            pasta + "/letras");
  EXPECT_EQ(plataforma::LerCaminhoDoPerfil("TALVEN.INI", "TRADUTOR", "DIRDIFONES", "/padrao", 80), "/padrao");
  std::filesystem::current_path(antes);
}

TEST_F(IniTest, SystemFilesFallBackOnTheInstalledOnes) {
  apoio::DiretorioTemporario instalado;
  const std::string dados = instalado.caminho().string();
  const std::string doSistema = (sistema / "TALVEN.REG").string();
  EXPECT_EQ(plataforma::ArquivoDoSistema("TALVEN.REG", dados), doSistema) << "neither exists";
  apoio::EscreverArquivo(instalado / "TALVEN.REG", "REGEDIT4\n");
  EXPECT_EQ(plataforma::ArquivoDoSistema("TALVEN.REG", dados), dados + "/TALVEN.REG");
  EXPECT_EQ(plataforma::ArquivoDoSistema("TALVEN.REG", ""), doSistema) << "not installed";
  apoio::EscreverArquivo(sistema / "TALVEN.REG", "REGEDIT4\n");
  EXPECT_EQ(plataforma::ArquivoDoSistema("TALVEN.REG", dados), doSistema);
}

TEST_F(IniTest, AtStandsForTheProgramDirectory) {
  struct {
    const char* pgm;  // nullptr: no PGMTALVEN key
    const char* valor;
    std::string esperado;
  } casos[] = {
      {"D:\\fam", "@\\som", "D:\\fam\\som"},
      {"/opt/fam", "@/som/letras/", "/opt/fam/som/letras/"},
      {"/opt/fam", "@", "/opt/fam"},
      {"/opt/fam", "x@/a;y@/b", "x/opt/fam/a;y/opt/fam/b"},
      {"/opt/fam", "nome@dominio", "nome@dominio"},
      {nullptr, "@/som", sistema.caminho().string() + "/som"},
      {"", "@/som", sistema.caminho().string() + "/som"},
      // A program directory that itself holds a marker is not used, and is
      // never expanded again and again.
      {"@/x", "@/som", sistema.caminho().string() + "/som"},
      {"/p@/q", "@/som", "/p@/q/som"},
  };
  frontend::Configuracao configuracao(inicio.caminho().string(), "");
  for (const auto& c : casos) {
    std::string ini = "[S]\nK=" + std::string(c.valor) + "\n";
    if (c.pgm) ini += "[TALVEN]\nPGMTALVEN=" + std::string(c.pgm) + "\n";
    apoio::EscreverArquivo(sistema / "TALVEN.INI", ini);
    EXPECT_EQ(configuracao.GetConfigValue("S", "K"), c.esperado) << c.valor;
  }
}

TEST(NumerosTest, LeadingNumbersAndFlags) {
  struct {
    const char* texto;
    long valor;
    bool completo;
  } casos[] = {{"12", 12, true},   {"12x", 12, false}, {"  7", 7, true}, {"-5", -5, true},
               {"$1F", 31, true},  {"0x10", 16, true}, {"", 0, false},   {"x", 0, false},
               // Digits that would overflow are read and dropped: the value
               // keeps the leading digits that fit, never wraps to the other sign.
               {"99999999999999999999", 999999999999999999, true},
               {"-99999999999999999999", -999999999999999999, true},
               {"$FFFFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFF, true}};
  for (const auto& c : casos) {
    bool completo;
    EXPECT_EQ(frontend::NumeroInicial(c.texto, &completo), c.valor) << c.texto;
    EXPECT_EQ(completo, c.completo) << c.texto;
  }
  for (const char* ligado : {"S", "SIM", "1", "y"}) EXPECT_TRUE(frontend::FlagLigada(ligado)) << ligado;
  for (const char* desligado : {"N", "nao", ""}) EXPECT_FALSE(frontend::FlagLigada(desligado)) << desligado;
}

// The screen's numbers are decimal digits only, and its flags need an "S".
TEST(NumerosTest, ScreenNumbersAndFlags) {
  struct {
    const char* texto;
    long valor;
  } casos[] = {{"12", 12}, {" 7x", 7}, {"-5", 0}, {"+5", 0}, {"$1F", 0}, {"0x10", 0}, {"", 0}};
  for (const auto& c : casos)
    EXPECT_EQ(plataforma::NumeroInicial(c.texto, nullptr, plataforma::Numeral::Decimal), c.valor) << c.texto;
  for (const char* ligado : {"S", "sim"}) EXPECT_TRUE(plataforma::FlagSim(ligado)) << ligado;
  for (const char* desligado : {"N", "Y", "1", ""}) EXPECT_FALSE(plataforma::FlagSim(desligado)) << desligado;
}

// Upper case of the game and the rules ("a" to "z" alone), of the speech
// data (every Windows-1252 letter with a pair), and the base letters of the
// Portuguese ones.
TEST(Texto1252Test, UpperCaseOfEachKind) {
  const std::string texto = "www \xE0\xE7\xF7\xFF\x9A\xB5\xDF\xF1 1";
  EXPECT_EQ(plataforma::MaiusculasAscii(texto), "WWW \xE0\xE7\xF7\xFF\x9A\xB5\xDF\xF1 1");
  EXPECT_EQ(plataforma::Maiusculas(texto), "WWW \xC0\xC7\xF7\x9F\x8A\xB5\xDF\xD1 1");
  std::string bases;
  for (unsigned char c : texto) bases += static_cast<char>(plataforma::LetraBase(c) ? plataforma::LetraBase(c) : '-');
  EXPECT_EQ(bases, "WWW-AC--------");
  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<unsigned char>(c);
    if (plataforma::Maiuscula(b) != b) {
      EXPECT_EQ(plataforma::Minuscula(plataforma::Maiuscula(b)), b) << c;
    }
    EXPECT_EQ(plataforma::MinusculaAscii(plataforma::MaiusculaAscii(b)), plataforma::MinusculaAscii(b)) << c;
  }
}

TEST(Texto1252Test, ConvertsValidUtf8AndKeepsOtherBytes) {
  EXPECT_EQ(plataforma::Utf8Para1252("ação"), "a\xE7\xE3o");
  EXPECT_EQ(plataforma::Utf8Para1252("\xE7\xE3"), "\xE7\xE3");
  EXPECT_EQ(plataforma::Utf8Para1252("\xE2\x82\xAC"), "\x80");  // euro sign
  EXPECT_EQ(plataforma::Utf8Para1252("\xE2\x88\x9E"), "\xE2\x88\x9E");  // no such byte
  EXPECT_EQ(plataforma::Cp1252ParaUtf8(0xE7), "ç");
  EXPECT_EQ(plataforma::Cp1252ParaUtf8('A'), "A");
}

}  // namespace
