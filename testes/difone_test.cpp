// Diphone synthesizer: groups and chunks turned into units, the cut and factor
// arithmetic, replacements for missing units, letter recordings and pauses,
// images split when full, and malformed database and recording files.
#include "tradutor/diphone/difone.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "apoio.h"
#include "apoio_bytes.h"
#include "apoio_difone.h"
#include "plataforma/arquivos.h"
#include "plataforma/wav.h"
#include "tradutor/wave/wave.h"

namespace {

namespace fs = std::filesystem;
using apoio::EscreverArquivo;
using diphone::Difone;
using diphone::Peca;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One unit for Banco: its name, and its length, which is written both as the index record's length
// and as that many sample bytes in the .DIF file.
struct Unidade {
  std::string nome;
  uint16_t tamanho;
};

// Reads a little-endian 32-bit value; the top byte is widened before the shift by 24 so a byte of
// 128 or more does not shift into the sign of an int. Bytes 0x88 0x00 0x00 0x00 give 136.
uint32_t Ler32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Builds one 15-byte index record: byte 0 is the name's full length, bytes 1 to 8 the name cut at
// 8 and padded with zeros, bytes 9 and 10 the length and bytes 11 to 14 the offset, both
// little-endian. For "$KA", 1000, 0: r[0] = 3, r[9] = 0xE8, r[10] = 0x03.
std::string Registro(const std::string& nome, uint16_t tamanho, uint32_t deslocamento) {
  std::string r(15, '\0');
  r[0] = static_cast<char>(nome.size());
  nome.copy(&r[1], std::min<size_t>(nome.size(), 8));
  r[9] = static_cast<char>(tamanho & 0xFF);
  r[10] = static_cast<char>(tamanho >> 8);
  for (int i = 0; i < 4; ++i) r[11 + i] = static_cast<char>(deslocamento >> (8 * i));
  return r;
}

// A RIFF/WAVE file with a 16-byte fmt chunk and the given samples.
std::string Wav(const std::string& amostras) {
  // WavBuildHeader fills the 44 header bytes in place for this sample count, so the samples start
  // at offset 44, which is where TearDown and the letter tests expect them.
  std::string w(44, '\0');
  wave::WavBuildHeader(reinterpret_cast<uint8_t*>(w.data()), static_cast<int32_t>(amostras.size()), 11025, 8, 1);
  return w + amostras;
}

// Turns a piece into the one-line event the tests compare against; only units, letters and missing
// pieces carry a name, and a missing piece gets "substituida" only when its flag is set.
std::string Texto(const Peca& p) {
  switch (p.tipo) {
    case Peca::Tipo::Unidade: return "unidade " + p.nome + " " + std::to_string(p.bytes);
    case Peca::Tipo::Letra: return "letra " + p.nome + " " + std::to_string(p.bytes);
    case Peca::Tipo::Ruido: return "ruido " + std::to_string(p.bytes);
    case Peca::Tipo::Silencio: return "silencio " + std::to_string(p.bytes);
    case Peca::Tipo::Falta: return "falta " + p.nome + (p.substituida ? " substituida" : "");
  }
  // Reached only for a tipo outside the five cases above.
  return "?";
}

// A TALVEN.INI pointing at a letters and a diphone directory, empty rules
// and exceptions, and a database written by the test.
class DifoneTest : public ::testing::Test, protected apoio::AmbienteDeDifone {
 protected:
  // The observer keeps each piece twice: whole in pecas_, for flags such as inteira and nivel, and
  // as text in eventos_, for the event lists.
  DifoneTest() : AmbienteDeDifone("som/letras", "som/difones") {
    difone_.observador = [this](const Peca& p) {
      pecas_.push_back(p);
      eventos_.push_back(Texto(p));
    };
  }

  // Every piece told to the observer is in the images, and nothing else is.
  void TearDown() override {
    // Sums the bytes of every piece the observer heard and the bytes after the 44-byte header of
    // every image; the two totals must match, so nothing reported is lost and nothing unreported
    // is played.
    size_t contados = 0, tocados = 0;
    for (const Peca& p : pecas_) contados += p.bytes;
    for (const auto& img : reprodutor_.imagens) {
      ASSERT_GE(img.size(), 44u);
      EXPECT_LE(img.size(), Difone::kTamanhoImagem);
      plataforma::ImagemWav d;
      ASSERT_NO_FATAL_FAILURE(apoio::ConferirImagem(img, d));
      // The RIFF size field covers everything after its own 8 bytes, so a 144-byte image must hold
      // 136.
      EXPECT_EQ(Ler32(img.data() + 4), img.size() - 8);
      tocados += img.size() - 44;
    }
    EXPECT_EQ(contados, tocados);
  }

  // Writes <base>.IND sorted by name and <base>.DIF, each unit's samples all
  // one value of its own (10, 11, ... in the order given).
  std::map<std::string, uint8_t> Banco(std::vector<Unidade> unidades, const std::string& base = "DIFONES2") {
    // Sample values start at 10 and rise by one per unit in the order given, and each offset is
    // the .DIF length so far. The records pass through a std::map, so the .IND is sorted by name
    // whatever the argument order. A repeated name keeps only its last record, although both runs
    // of samples stay in .DIF. An empty list writes two empty files.
    std::map<std::string, uint8_t> valores;
    std::string dif;
    std::map<std::string, std::string> registros;
    uint8_t v = 10;
    for (const Unidade& u : unidades) {
      registros[u.nome] = Registro(u.nome, u.tamanho, static_cast<uint32_t>(dif.size()));
      dif.append(u.tamanho, static_cast<char>(v));
      valores[u.nome] = v++;
    }
    std::string ind;
    for (const auto& [nome, r] : registros) ind += r;
    EscreverArquivo(difones_ / (base + ".IND"), ind);
    EscreverArquivo(difones_ / (base + ".DIF"), dif);
    return valores;
  }

  // The file name is the character's code in decimal, so code 66 is written as "_66.wav".
  void Letra(int codigo, const std::string& amostras) {
    EscreverArquivo(letras_ / ("_" + std::to_string(codigo) + ".wav"), Wav(amostras));
  }

  void Abrir() { ASSERT_EQ(difone_.DifOpen(), Difone::kAberto); }

  // Clears only the text events, so the result holds this speech alone; pecas_ keeps growing, and
  // TearDown checks the pieces of all speeches together.
  std::vector<std::string> Falar(const std::string& fonetica, bool pontuacaoComoLetras = false) {
    eventos_.clear();
    difone_.DifSpeak(fonetica, pontuacaoComoLetras);
    return eventos_;
  }

  std::vector<Peca> pecas_;
  std::vector<std::string> eventos_;
};

// ---------------------------------------------------------------- opening

TEST_F(DifoneTest, AbreDiretoriosComBarraFinalEMaiusculasIgnoradas) {
  // Written on Windows: "\" separators, and names in another case on disk.
  const std::string raiz = dir_.caminho().string();
  // The INI uses "\" separators and a different case from the directories on disk, and only the
  // diphone path has a trailing separator; both paths must still come back ending in "/".
  EscreverArquivo(dir_ / "TALVEN.INI",
                  "[tradutor]\ndirletras=" + raiz + "\\som\\LETRAS\ndirdifones=" + raiz + "\\som\\Difones\\\n");
  Banco({{"$KA", 10}});
  // The database files are renamed into other cases; opening must still find them.
  fs::rename(difones_ / "DIFONES2.IND", difones_ / "difones2.ind");
  fs::rename(difones_ / "DIFONES2.DIF", difones_ / "Difones2.Dif");
  Abrir();
  EXPECT_EQ(difone_.DirLetras(), letras_.string() + "/");
  EXPECT_EQ(difone_.DirDifones(), difones_.string() + "/");
  EXPECT_THAT(Falar("[kA]"), ElementsAre("unidade $KA 10"));
}

TEST_F(DifoneTest, NomeDaBaseCortadoEm8) {
  Banco({{"$KA", 10}}, "MINHABAS");
  // "MINHABASE_LONGA" is cut to its first 8 characters, "MINHABAS", which is the base Banco wrote.
  difone_.DefinirBase("MINHABASE_LONGA");
  EXPECT_EQ(difone_.Base(), "MINHABAS");
  Abrir();
  EXPECT_THAT(Falar("[kA]"), ElementsAre("unidade $KA 10"));
}

struct FalhaDeAbertura {
  const char* caso;
  // caso names the test, apagar is removed before opening, and resultado is the code DifOpen must
  // return.
  const char* apagar;  // relative to the temporary directory
  int resultado;
};

class DifoneAberturaTest : public DifoneTest, public ::testing::WithParamInterface<FalhaDeAbertura> {};

TEST_P(DifoneAberturaTest, FalhaComOCodigoDoPasso) {
  Banco({{"$KA", 10}});
  fs::remove_all(dir_ / GetParam().apagar);
  // After a failed open, DifClose must leave the synthesizer closed, and speaking must give no
  // pieces and no images.
  EXPECT_EQ(difone_.DifOpen(), GetParam().resultado);
  difone_.DifClose();
  EXPECT_FALSE(difone_.Aberto());
  EXPECT_THAT(Falar("[kA]"), IsEmpty());
  EXPECT_THAT(reprodutor_.imagens, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DifoneAberturaTest,
    ::testing::Values(FalhaDeAbertura{"SemLetras", "som/letras", Difone::kFalhaBanco},
                      FalhaDeAbertura{"SemDifones", "som/difones", Difone::kFalhaBanco},
                      FalhaDeAbertura{"SemIndice", "som/difones/DIFONES2.IND", Difone::kFalhaBanco},
                      FalhaDeAbertura{"SemAmostras", "som/difones/DIFONES2.DIF", Difone::kFalhaBanco},
                      FalhaDeAbertura{"SemRegras", "som/difones/regras.rgr", Difone::kFalhaRegras},
                      FalhaDeAbertura{"SemExcecoes", "som/difones/portug.exc", Difone::kFalhaRegras}),
    [](const auto& info) { return std::string(info.param.caso); });

TEST_F(DifoneTest, SemIniUsaOsDiretoriosDoPrograma) {
  // Without TALVEN.INI the directories fall back to letras/ and difones/ under DiretorioDeDados;
  // base "NENHUMA" has no files, so opening fails with kFalhaBanco.
  fs::remove(dir_ / "TALVEN.INI");
  difone_.DefinirBase("NENHUMA");
  EXPECT_EQ(difone_.DifOpen(), Difone::kFalhaBanco);
  EXPECT_EQ(difone_.DirLetras(), plataforma::DiretorioDeDados() + "/letras/");
  EXPECT_EQ(difone_.DirDifones(), plataforma::DiretorioDeDados() + "/difones/");
}

TEST_F(DifoneTest, ProsodiaDefinidaAntesDeAbrirValeDepois) {
  Banco({{"$KA", 1000}});
  // A cut of 100 set while still closed stays in force: the unstressed "$KA" gives 1000 - 100 =
  // 900.
  difone_.DifSetProsody(100, 0, 0);
  Abrir();
  EXPECT_THAT(Falar("[ka]"), ElementsAre("unidade $KA 900"));
}

TEST_F(DifoneTest, FechadoNaoFala) {
  Banco({{"$KA", 10}});
  Abrir();
  // Once closed, a successful earlier open no longer lets speech through.
  difone_.DifClose();
  EXPECT_THAT(Falar("[kA]"), IsEmpty());
  EXPECT_THAT(reprodutor_.imagens, IsEmpty());
}

// ---------------------------------------------------------------- groups and chunks

struct CasoDeGrupo {
  const char* fonetica;
  std::vector<std::string> eventos;
};

class DifoneGrupoTest : public DifoneTest, public ::testing::WithParamInterface<CasoDeGrupo> {};

// Every unit 1000 bytes; defaults cut 400 from units of 3 or more characters,
// so the bytes show both the cut and the factor of each unit.
TEST_P(DifoneGrupoTest, UnidadesEFatores) {
  std::vector<Unidade> unidades;
  for (const char* n : {"$P", "$RA", "$KA", "$S", "$A", "$PA", "$AW", "$PACIRC", "$AWTIL", "$TAKA", "$KACIRC",
                        "$TA", "$BA", "$RR", "$R", "$NHA", "$TCHA", "$DJA", "$KSA", "$RRA"})
    unidades.push_back({n, 1000});
  // Every unit is 1000 bytes, and the list covers each unit named in the cases below.
  Banco(unidades);
  Abrir();
  EXPECT_THAT(Falar(GetParam().fonetica), ElementsAreArray(GetParam().eventos));
}

// With no name generator the cases are numbered. Each count is (1000 minus a cut of 400 when the
// name has 3 or more characters and the chunk is unstressed) times the chunk's factor. For
// "[paw]", "$PA" is 1000 - 400 = 600, then 600 * 0.6 = 360, while "$AW" is only 2 characters long,
// so 1000 - 400 does not apply and it is 600 at full factor.
INSTANTIATE_TEST_SUITE_P(
    Casos, DifoneGrupoTest,
    ::testing::Values(
        // two consonants: the first alone at full factor; "$p" is too short to cut
        CasoDeGrupo{"[pra]", {"unidade $P 1000", "unidade $RA 600"}},
        // a final consonant apart
        CasoDeGrupo{"[kas]", {"unidade $KA 600", "unidade $S 1000"}},
        // a final "s" apart, the rest at 0.7
        CasoDeGrupo{"[as]", {"unidade $A 700", "unidade $S 1000"}},
        // a final diphthong apart, the rest at 0.6: 600 * 0.6
        CasoDeGrupo{"[paw]", {"unidade $PA 360", "unidade $AW 600"}},
        // a nasal diphthong: the closed vowel before it at 0.6
        CasoDeGrupo{"[pa~w]", {"unidade $PACIRC 360", "unidade $AWTIL 600"}},
        // a stressed vowel keeps the whole chunk at full length
        CasoDeGrupo{"[tAka]", {"unidade $TAKA 1000"}},
        // ... but only from where it stands
        CasoDeGrupo{"[ka^tA]", {"unidade $KACIRC 600", "unidade $TA 1000"}},
        // a final "rr" apart
        CasoDeGrupo{"[barr]", {"unidade $BA 600", "unidade $RR 600"}},
        // clusters that stay whole
        CasoDeGrupo{"[nha]", {"unidade $NHA 600"}},
        CasoDeGrupo{"[tcha]", {"unidade $TCHA 600"}},
        CasoDeGrupo{"[dja]", {"unidade $DJA 600"}},
        CasoDeGrupo{"[ksa]", {"unidade $KSA 600"}},
        CasoDeGrupo{"[rra]", {"unidade $RRA 600"}},
        // a group ended by a space runs on; one ended by "]" pauses before more text
        CasoDeGrupo{"[ka pa]", {"unidade $KA 600", "unidade $PA 600"}},
        CasoDeGrupo{"[ka][pa]", {"unidade $KA 600", "silencio 100", "unidade $PA 600"}},
        // a stressed chunk does not carry its full length into the next one
        CasoDeGrupo{"[tA ka]", {"unidade $TA 1000", "unidade $KA 600"}}));

TEST_F(DifoneTest, ImagemTemAsAmostrasDasUnidadesNaOrdem) {
  auto v = Banco({{"$KA", 500}, {"$SA", 300}, {"$LA", 200}});
  Abrir();
  // A cut of 0 keeps each unit whole, and a pause of 100 separates the two groups; "$LA" is never
  // spoken, so its samples must not appear.
  difone_.DifSetProsody(0, 0, 100);
  Falar("[ka][sa]");
  ASSERT_EQ(reprodutor_.imagens.size(), 1u);
  // Silence is written as bytes of 0x80: 500 bytes of "$KA", 100 of silence, then 300 of "$SA".
  std::string esperado = std::string(500, char(v["$KA"])) + std::string(100, '\x80') + std::string(300, char(v["$SA"]));
  EXPECT_TRUE(apoio::MesmosBytes(Tocado(), esperado));
}

// ---------------------------------------------------------------- cut, minimum and factor

struct CasoDeCorte {
  const char* caso;
  uint16_t tamanho;
  int corte, minimo;
  const char* fonetica;
  std::vector<std::string> eventos;
};

class DifoneCorteTest : public DifoneTest, public ::testing::WithParamInterface<CasoDeCorte> {};

TEST_P(DifoneCorteTest, BytesAnexados) {
  const CasoDeCorte& c = GetParam();
  // "$KA" and "$PR" take the case's length, "$A" is 200 bytes and "$ACIRC" 450; the prosody is set
  // after opening.
  Banco({{"$KA", c.tamanho}, {"$PR", c.tamanho}, {"$A", 200}, {"$ACIRC", 450}});
  Abrir();
  difone_.DifSetProsody(c.corte, c.minimo, 0);
  EXPECT_THAT(Falar(c.fonetica), ElementsAreArray(c.eventos));
}

// Minimo: 1000 - 400 = 600 is raised to 700. MenorQueOMinimo: a 500-byte unit stays 500.
// CorteMaiorQueAUnidade: 300 - 400 stops at 0. Tonica: a stressed unit ignores the cut and gives
// 1000. A cut of -300 would give 1300 but stays at the unit's 1000. In Fator09, "$ACIRC" is 450 -
// 400 = 50 and "$A" keeps 200 because it is too short to cut.
INSTANTIATE_TEST_SUITE_P(
    Casos, DifoneCorteTest,
    ::testing::Values(
        // "$pra" is missing: "$pr" at 0.9, (1000 - 400) * 0.9
        CasoDeCorte{"Fator09", 1000, 400, 0, "[a^pra]",
                    {"unidade $ACIRC 50", "unidade $PR 540", "unidade $A 200", "falta $PRA substituida"}},
        CasoDeCorte{"Minimo", 1000, 400, 700, "[ka]", {"unidade $KA 700"}},
        CasoDeCorte{"MenorQueOMinimo", 500, 400, 700, "[ka]", {"unidade $KA 500"}},
        CasoDeCorte{"CorteMaiorQueAUnidade", 300, 400, 0, "[ka]", {"unidade $KA 0"}},
        CasoDeCorte{"Tonica", 1000, 400, 700, "[kA]", {"unidade $KA 1000"}},
        CasoDeCorte{"CorteNegativoNaoPassaDaUnidade", 1000, -300, 0, "[ka]", {"unidade $KA 1000"}},
        // a minimum above the unit's length never makes it longer
        CasoDeCorte{"MinimoAcimaDoTamanho", 300, 400, 5000, "[ka]", {"unidade $KA 300"}}),
    [](const auto& info) { return std::string(info.param.caso); });

// ---------------------------------------------------------------- missing units

TEST_F(DifoneTest, NasalFaltandoViraFechadaMaisNn) {
  Banco({{"$KACIRC", 1000}, {"$NN", 1000}});
  Abrir();
  // "$kaCIRC" at full length and 0.9, "$nn" cut and at 0.9.
  EXPECT_THAT(Falar("[ka~]"), ElementsAre("unidade $KACIRC 900", "unidade $NN 540", "falta $KATIL substituida"));
  // Both replacements report nivel 1 and the missing unit reports nivel 0; only the closed vowel
  // is marked inteira.
  ASSERT_EQ(pecas_.size(), 3u);
  EXPECT_TRUE(pecas_[0].inteira);
  EXPECT_EQ(pecas_[0].nivel, 1);
  EXPECT_FALSE(pecas_[1].inteira);
  EXPECT_EQ(pecas_[2].nivel, 0);
}

TEST_F(DifoneTest, NasalDeIOuUNaoPassaPelaFechada) {
  Banco({{"$KI", 1000}, {"$NN", 1000}});
  Abrir();
  EXPECT_THAT(Falar("[ki~]"), ElementsAre("unidade $KI 540", "unidade $NN 540", "falta $KITIL substituida"));
}

TEST_F(DifoneTest, FechadaFaltandoSeparaAConsoante) {
  Banco({{"$K", 100}, {"$ACIRC", 1000}});
  Abrir();
  // "$KACIRC" is missing: "$K" is too short to cut and gives 100 * 0.9 = 90, while "$ACIRC" gives
  // 1000 - 400 = 600 at full factor.
  EXPECT_THAT(Falar("[ka^]"), ElementsAre("unidade $K 90", "unidade $ACIRC 600", "falta $KACIRC substituida"));
}

TEST_F(DifoneTest, FaltaSemNadaNoLugarSeDizNaoSubstituida) {
  // The database holds only a name no phonetic text asks for, so every lookup fails and only
  // replacements can sound.
  Banco({{"$XX", 10}});
  Abrir();
  // "$k" is short enough for a noise burst; "$aCIRC" gives nothing.
  EXPECT_THAT(Falar("[ka^]"), ElementsAre("ruido 300", "falta $K substituida", "falta $ACIRC",
                                          "falta $KACIRC substituida"));
  // Both sub-pieces of the replacement report nivel 1, and the missing "$KACIRC" reports nivel 0.
  EXPECT_EQ(pecas_[1].nivel, 1);
  EXPECT_EQ(pecas_[2].nivel, 1);
  EXPECT_EQ(pecas_[3].nivel, 0);
  // Noise is 300 samples from 88 to 167.
  std::string som = Tocado();
  // Only the noise sounds, so all 300 played bytes are noise.
  ASSERT_EQ(som.size(), 300u);
  for (unsigned char c : som) {
    EXPECT_GE(c, 88);
    EXPECT_LE(c, 167);
  }
}

TEST_F(DifoneTest, SoAVogalFinalSeSepara) {
  // Every lookup fails here too, so the events show how "$BLA" is split into sub-pieces.
  Banco({{"$XX", 10}});
  Abrir();
  // "$bla" -> "$bl" and "$a"; "$bl" ends in a consonant and has no
  // replacement, "$a" is short enough for noise.
  EXPECT_THAT(Falar("[a^bla]"),
              ElementsAre("falta $ACIRC", "falta $BL", "ruido 300", "falta $A substituida", "falta $BLA substituida"));
}

// ---------------------------------------------------------------- letters and punctuation

TEST_F(DifoneTest, LetraTocaAGravacao) {
  // An empty index and samples file still open, so the only sound can come from the letter's
  // recording.
  Banco({});
  Letra(66, "bbbb");
  Abrir();
  // "/_B" spells the character 'B', code 66; its 4 samples after the 44-byte header are played as
  // they stand.
  EXPECT_THAT(Falar("[ /_B]"), ElementsAre("letra _66 4"));
  EXPECT_EQ(Tocado(), "bbbb");
}

TEST_F(DifoneTest, LetraSemGravacaoNaoSoa) {
  Banco({});
  Abrir();
  EXPECT_THAT(Falar("[ /_B]"), ElementsAre("falta _66"));
  EXPECT_THAT(reprodutor_.imagens, IsEmpty());
}

TEST_F(DifoneTest, LetraDeCodigoCurtoFaltandoViraRuido) {
  Banco({});
  Abrir();
  // The unknown-character marker of the rules names "_1".
  EXPECT_THAT(Falar("[ /_\x01]"), ElementsAre("ruido 300", "falta _1 substituida"));
}

TEST_F(DifoneTest, LetraAcentuadaPeloCodigoSemSinal) {
  Banco({});
  Letra(231, "c");
  Abrir();
  // The byte 0xE7 names "_231", its unsigned value, and not a negative code.
  EXPECT_THAT(Falar("[ /_\xE7]"), ElementsAre("letra _231 1"));
}

struct CasoDePontuacao {
  const char* fonetica;
  bool comoLetras;
  std::vector<std::string> eventos;
};

class DifonePontuacaoTest : public DifoneTest, public ::testing::WithParamInterface<CasoDePontuacao> {};

TEST_P(DifonePontuacaoTest, PausaOuGravacao) {
  Banco({});
  // Recordings exist for ',', '.', ':' and ';', so a pause in place of a recording shows that the
  // sign was read as punctuation.
  for (int c : {44, 46, 58, 59}) Letra(c, "pp");
  Abrir();
  EXPECT_THAT(Falar(GetParam().fonetica, GetParam().comoLetras), ElementsAreArray(GetParam().eventos));
}

// A lone sign read as punctuation gives a pause of 4000 bytes for a comma, 6000 for a semicolon
// and 8000 for a full stop or a colon; with comoLetras set, its recording plays instead.
INSTANTIATE_TEST_SUITE_P(Casos, DifonePontuacaoTest,
                         ::testing::Values(CasoDePontuacao{"[ /_,]", false, {"silencio 4000"}},
                                           CasoDePontuacao{"[ /_.]", false, {"silencio 8000"}},
                                           CasoDePontuacao{"[ /_;]", false, {"silencio 6000"}},
                                           CasoDePontuacao{"[ /_:]", false, {"silencio 8000"}},
                                           CasoDePontuacao{"[ /_,]", true, {"letra _44 2"}},
                                           CasoDePontuacao{"[ /_.]", true, {"letra _46 2"}},
                                           // only a group that is exactly the sign is a pause
                                           CasoDePontuacao{"[ /_,/_,]", false, {"letra _44 2"}}));

TEST_F(DifoneTest, PausaDaVirgulaESilencio) {
  Banco({});
  Abrir();
  Falar("[ /_,]");
  // The comma's pause is 4000 bytes of 0x80.
  EXPECT_TRUE(apoio::MesmosBytes(Tocado(), std::string(4000, '\x80')));
}

TEST_F(DifoneTest, GruposDaLetraSoletrada) {
  Banco({});
  Letra(80, "P");
  Letra(65, "AA");
  Letra(66, "BBB");
  Abrir();
  // An empty group, "_P" and "_A"; the pause after "]" only before more text.
  EXPECT_THAT(Falar("[ /_P/ /_A]"), ElementsAre("letra _80 1", "letra _65 2"));
  // Here a second bracketed group follows, so the pause of 100 appears between the groups.
  EXPECT_THAT(Falar("[ /_P/ /_A][ /_B]"), ElementsAre("letra _80 1", "letra _65 2", "silencio 100", "letra _66 3"));
}

TEST_F(DifoneTest, GrupoLongoTerminaNaBarraSeguinteComPausa) {
  Banco({});
  Letra(65, "A");
  Letra(66, "B");
  Abrir();
  // Up to 8 characters a "/" is passed over; past 8 it ends the group.
  EXPECT_THAT(Falar("[ /_A_A_A_A/ /_B]"), ElementsAre("letra _65 1", "letra _66 1"));
  // "_A_A_A_A" is 8 characters and runs on into the next group; "_A_A_A_A_A" is 10, so the
  // following "/" ends it and a pause of 100 comes before "_B".
  EXPECT_THAT(Falar("[ /_A_A_A_A_A/ /_B]"), ElementsAre("letra _65 1", "silencio 100", "letra _66 1"));
}

TEST_F(DifoneTest, PausaEntrePalavrasSegueAProsodia) {
  Banco({});
  Letra(65, "A");
  Abrir();
  difone_.DifSetProsody(400, 0, 250);  // a remainder under 100 is dropped
  EXPECT_THAT(Falar("[ /_A][ /_A]"), ElementsAre("letra _65 1", "silencio 200", "letra _65 1"));
  // A pause of 0 adds no silence piece at all.
  difone_.DifSetProsody(400, 0, 0);
  EXPECT_THAT(Falar("[ /_A][ /_A]"), ElementsAre("letra _65 1", "letra _65 1"));
}

TEST_F(DifoneTest, SemSomNenhum) {
  Banco({{"$KA", 10}});
  Abrir();
  // Empty text, an empty group, a lone space and bare slashes give no piece, and so no image.
  for (const char* s : {"", "[]", " ", "[ /]", "/////", "[ ]"}) {
    EXPECT_THAT(Falar(s), IsEmpty()) << s;
  }
  EXPECT_THAT(reprodutor_.imagens, IsEmpty());
}

// ---------------------------------------------------------------- full images

TEST_F(DifoneTest, SomLongoEmVariasImagensCadaUmaEsperada) {
  auto v = Banco({{"$KA", 30000}});
  Abrir();
  // A cut of 400 does not touch the stressed "$KA", so each group gives the full 30000 bytes, and
  // a pause of 0 leaves nothing between the groups.
  difone_.DifSetProsody(400, 0, 0);
  // The player first reports busy; the log shows the second image played only after the speaker
  // polls it and waits in between.
  reprodutor_.ocupado = 2;
  Falar("[kA][kA][kA]");
  // Two units fill 60044 bytes; the third would reach 64000.
  EXPECT_THAT(reprodutor_.registro, ElementsAre("tocar 60044", "ocupado", "esperar", "ocupado", "esperar", "ocupado",
                                                "tocar 30044"));
  EXPECT_TRUE(apoio::MesmosBytes(Tocado(), std::string(90000, char(v["$KA"]))));
}

TEST_F(DifoneTest, SilencioLongoTambemDivideAImagem) {
  Banco({});
  Abrir();
  // 8 full stops of 8000 samples: 7 fit in 63956 bytes.
  Falar("[ /_.][ /_.][ /_.][ /_.][ /_.][ /_.][ /_.][ /_.]");
  ASSERT_EQ(reprodutor_.imagens.size(), 2u);
  // Seven stops and seven pauses take 56700 bytes; the eighth stop adds 7200 more, reaching 63900,
  // the largest multiple of 100 within 63956, and its remaining 800 start the second image.
  EXPECT_EQ(reprodutor_.imagens[0].size(), 44u + 63900u);  // whole blocks of 100 only
  EXPECT_EQ(Tocado().size(), 8u * 8000u + 7u * 100u);
}

TEST_F(DifoneTest, CadaFalaComecaComImagemVazia) {
  Banco({{"$KA", 100}});
  Abrir();
  Falar("[kA]");
  Falar("[kA]");
  ASSERT_EQ(reprodutor_.imagens.size(), 2u);
  // The second speech starts a new image of 44 + 100 bytes instead of adding to the first.
  EXPECT_EQ(reprodutor_.imagens[1].size(), 144u);
}

TEST_F(DifoneTest, ChegarAoFimDaImagemJaAToca) {
  Banco({{"$KA", 100}});
  Letra(66, std::string(63856, 'b'));
  Abrir();
  difone_.DifSetProsody(400, 0, 0);
  // 44 + 100 + 63856 is exactly 64000: the image is played first.
  Falar("[kA][ /_B]");
  ASSERT_EQ(reprodutor_.imagens.size(), 2u);
  // Although the letter would fit to the last byte, reaching 64000 exactly counts as full: the
  // first image holds only the unit, and the second holds 44 + 63856 bytes.
  EXPECT_EQ(reprodutor_.imagens[0].size(), 144u);
  EXPECT_EQ(reprodutor_.imagens[1].size(), 63900u);
}

// ---------------------------------------------------------------- malformed database files

TEST_F(DifoneTest, IndiceComSobraQueNaoFormaRegistro) {
  Banco({{"$KA", 10}, {"$PA", 20}});
  // Seven bytes after the last record are too few for a 15-byte record; opening must ignore them
  // and still find both units.
  EscreverArquivo(difones_ / "DIFONES2.IND", apoio::LerArquivo(difones_ / "DIFONES2.IND") + "$ZZZZZZ");
  Abrir();
  EXPECT_THAT(Falar("[kA pA]"), ElementsAre("unidade $KA 10", "unidade $PA 20"));
}

TEST_F(DifoneTest, UnidadeQuePassaDoFimDasAmostras) {
  EscreverArquivo(difones_ / "DIFONES2.IND",
                  Registro("$KA", 1000, 0) + Registro("$LA", 1000, 900) + Registro("$MA", 1000, 4000000000u));
  EscreverArquivo(difones_ / "DIFONES2.DIF", std::string(1000, 'k'));
  Abrir();
  // "$KA" lies wholly inside the 1000-byte file; "$LA" at offset 900 has only 100 bytes left;
  // "$MA" starts past the end and gives 0.
  EXPECT_THAT(Falar("[kA lA mA]"), ElementsAre("unidade $KA 1000", "unidade $LA 100", "unidade $MA 0"));
  EXPECT_TRUE(apoio::MesmosBytes(Tocado(), std::string(1100, 'k')));
}

TEST_F(DifoneTest, IndiceForaDeOrdemSoDeixaDeAchar) {
  // Reversed: a binary search finds the middle one only.
  EscreverArquivo(difones_ / "DIFONES2.IND",
                  Registro("$MA", 10, 0) + Registro("$LA", 10, 10) + Registro("$KA", 10, 20));
  EscreverArquivo(difones_ / "DIFONES2.DIF", std::string(30, 'x'));
  Abrir();
  // With no cut and no pause, the events show only units and replacements; "$KA" and "$MA" are
  // each replaced by noise for their two halves.
  difone_.DifSetProsody(0, 0, 0);
  EXPECT_THAT(Falar("[ka][la][ma]"), ElementsAre("ruido 300", "falta $K substituida", "ruido 300",
                                                 "falta $A substituida", "falta $KA substituida", "unidade $LA 10",
                                                 "ruido 300", "falta $M substituida", "ruido 300",
                                                 "falta $A substituida", "falta $MA substituida"));
}

TEST_F(DifoneTest, NomesComparadosPorBytePrefixoPrimeiro) {
  // A prefix sorts first, and a byte over 127 after every ASCII letter.
  EscreverArquivo(difones_ / "DIFONES2.IND", Registro("$A", 1, 0) + Registro("$AW", 2, 1) + Registro("$AWTIL", 3, 3) +
                                                 Registro("$KA", 4, 6) + Registro("$K\xC7", 5, 10));
  // The offsets 0, 1, 3, 6 and 10 give the units 1 to 5 bytes of their own letter; the byte 0xC7
  // sorts after 'A' because names are compared as unsigned bytes.
  EscreverArquivo(difones_ / "DIFONES2.DIF", "abbcccddddeeeee");
  Abrir();
  difone_.DifSetProsody(0, 0, 0);
  EXPECT_THAT(Falar("[A AW A~w kA k\xC7]"), ElementsAre("unidade $A 1", "unidade $AW 2", "unidade $AWTIL 3",
                                                        "unidade $KA 4", "unidade $K\xC7 5"));
}

TEST_F(DifoneTest, NomeComTamanhoAcimaDe8) {
  std::string r = Registro("$KA", 10, 0);
  // A length byte of 200 cannot fit the 8-byte name field; the next record is still read at byte
  // 15, so records keep their fixed size.
  r[0] = static_cast<char>(200);
  EscreverArquivo(difones_ / "DIFONES2.IND", r + Registro("$PA", 10, 0));
  EscreverArquivo(difones_ / "DIFONES2.DIF", std::string(10, 'x'));
  Abrir();
  EXPECT_THAT(Falar("[pA]"), ElementsAre("unidade $PA 10"));
}

TEST_F(DifoneTest, UnidadeMaiorQueAImagemECortada) {
  EscreverArquivo(difones_ / "DIFONES2.IND", Registro("$KA", 65535, 0));
  EscreverArquivo(difones_ / "DIFONES2.DIF", std::string(65535, 'k'));
  Abrir();
  // A stressed 65535-byte unit is cut to 63956 bytes, the room after the 44-byte header, which
  // makes an image of exactly 64000 bytes.
  EXPECT_THAT(Falar("[kA]"), ElementsAre("unidade $KA 63956"));
  ASSERT_EQ(reprodutor_.imagens.size(), 1u);
  EXPECT_EQ(reprodutor_.imagens[0].size(), 64000u);
}

TEST_F(DifoneTest, IndiceVazio) {
  // Two empty files still open, and then every lookup fails just as in a database with no matching
  // units.
  EscreverArquivo(difones_ / "DIFONES2.IND", "");
  EscreverArquivo(difones_ / "DIFONES2.DIF", "");
  Abrir();
  EXPECT_THAT(Falar("[ka^]"), ElementsAre("ruido 300", "falta $K substituida", "falta $ACIRC",
                                          "falta $KACIRC substituida"));
}

// ---------------------------------------------------------------- malformed letter recordings

std::string Pedaco(const std::string& nome, uint32_t tamanho, const std::string& corpo) {
  // A chunk is a four-character id, a 32-bit little-endian size and then the body; the size is
  // written as given, so a case can claim more bytes than it holds.
  std::string c = nome;
  for (int i = 0; i < 4; ++i) c += static_cast<char>(tamanho >> (8 * i));
  return c + corpo;
}

// The RIFF size counts "WAVE" plus the rest; kFmt is a 16-byte body of zeros.
std::string Riff(const std::string& resto) { return Pedaco("RIFF", uint32_t(resto.size() + 4), "WAVE" + resto); }
const std::string kFmt = Pedaco("fmt ", 16, std::string(16, '\0'));

struct CasoDeLetra {
  const char* caso;
  std::string arquivo;
  // caso names the test and arquivo is the whole file written as "_66.wav".
  std::string esperado;  // samples played; empty when the recording gives nothing
};

class DifoneLetraTest : public DifoneTest, public ::testing::WithParamInterface<CasoDeLetra> {};

TEST_P(DifoneLetraTest, AmostrasLidas) {
  Banco({});
  EscreverArquivo(letras_ / "_66.wav", GetParam().arquivo);
  Abrir();
  std::vector<std::string> eventos = Falar("[ /_B]");
  // An empty expectation means the letter is reported missing; otherwise its byte count must equal
  // the expected samples.
  if (GetParam().esperado.empty()) {
    EXPECT_THAT(eventos, ElementsAre("falta _66"));
  } else {
    EXPECT_THAT(eventos, ElementsAre("letra _66 " + std::to_string(GetParam().esperado.size())));
  }
  EXPECT_TRUE(apoio::MesmosBytes(Tocado(), GetParam().esperado));
}

// Chunk ids match in either case, and unknown chunks before the data are skipped. Of a data size
// only the low 16 bits count: 0x10002 gives 2 bytes, and 0x10000 gives 0, so nothing plays. A size
// of 5000 past the end yields the 3 bytes present. A wrong RIFF id, a missing or overlong fmt
// chunk, an overlong chunk, no data chunk, a truncated header or an empty file give nothing. 64000
// bytes of data are cut to 63956.
INSTANTIATE_TEST_SUITE_P(
    Casos, DifoneLetraTest,
    ::testing::Values(
        CasoDeLetra{"Normal", Riff(kFmt + Pedaco("data", 3, "abc")), "abc"},
        CasoDeLetra{"NomesEmMaiusculasOuNao",
                    Pedaco("riff", 0, "WAVE") + Pedaco("FMT ", 2, "xx") + Pedaco("DaTa", 2, "ab"), "ab"},
        CasoDeLetra{"PedacoAntesDosDados", Riff(kFmt + Pedaco("LIST", 3, "xyz") + Pedaco("data", 2, "ab")), "ab"},
        CasoDeLetra{"FmtMaior", Riff(Pedaco("fmt ", 18, std::string(18, 'f')) + Pedaco("data", 2, "ab")), "ab"},
        CasoDeLetra{"DadosAlemDoArquivo", Riff(kFmt + Pedaco("data", 5000, "abc")), "abc"},
        CasoDeLetra{"SoOs16BitsBaixos", Riff(kFmt + Pedaco("data", 0x10002, "abcdef")), "ab"},
        CasoDeLetra{"DadosVazios", Riff(kFmt + Pedaco("data", 0, "abc")), ""},
        CasoDeLetra{"TamanhoMultiploDe65536", Riff(kFmt + Pedaco("data", 0x10000, "abc")), ""},
        CasoDeLetra{"SemRiff", Pedaco("RIFX", 0, "WAVE") + kFmt + Pedaco("data", 2, "ab"), ""},
        CasoDeLetra{"SemFmt", Riff(Pedaco("data", 2, "ab")), ""},
        CasoDeLetra{"FmtAlemDoArquivo", Riff(Pedaco("fmt ", 0xFFFFFFF0u, "") + Pedaco("data", 2, "ab")), ""},
        CasoDeLetra{"PedacoAlemDoArquivo", Riff(kFmt + Pedaco("LIST", 0xFFFFFFFFu, "") + Pedaco("data", 2, "ab")), ""},
        CasoDeLetra{"SemDados", Riff(kFmt + Pedaco("LIST", 2, "xy")), ""},
        CasoDeLetra{"CabecalhoTruncado", "RIFF\x10\0\0\0WAV", ""},
        CasoDeLetra{"Vazio", "", ""},
        CasoDeLetra{"GrandeDemaisCortada", Riff(kFmt + Pedaco("data", 64000, std::string(64000, 'g'))),
                    std::string(63956, 'g')}),
    [](const auto& info) { return std::string(info.param.caso); });

TEST_F(DifoneTest, LetraGrandeDepoisDeOutroSomVaiParaNovaImagem) {
  Banco({{"$KA", 100}});
  Letra(66, std::string(63956, 'b'));
  Abrir();
  Falar("[kA][ /_B]");
  ASSERT_EQ(reprodutor_.imagens.size(), 2u);
  // The first image holds the unit and the pause of 100 that comes before more text; the
  // 63956-byte letter then fills a second image of exactly 64000 bytes on its own.
  EXPECT_EQ(reprodutor_.imagens[0].size(), 44u + 100u + 100u);
  EXPECT_EQ(reprodutor_.imagens[1].size(), 64000u);
}

// ---------------------------------------------------------------- the reader alone

TEST(AcharDadosWav, DeixaOArquivoNaPrimeiraAmostra) {
  // A "fact" chunk lies between fmt and data and must be skipped.
  std::string w = Riff(kFmt + Pedaco("fact", 4, "1234") + Pedaco("data", 3, "xyz"));
  // fmemopen reads the string as a file, so the reader can be checked without the disk.
  std::FILE* f = fmemopen(w.data(), w.size(), "rb");
  ASSERT_NE(f, nullptr);
  auto tamanho = plataforma::AcharDadosWav(f);
  ASSERT_TRUE(tamanho.has_value());
  EXPECT_EQ(*tamanho, 3u);
  // After the call, the stream must be positioned at the first sample, 'x'.
  EXPECT_EQ(std::fgetc(f), 'x');
  std::fclose(f);
}

}  // namespace
