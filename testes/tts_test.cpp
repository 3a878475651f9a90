// The engine API on a fake synthesizer library: initialisation and its
// failures, the lines written, the chunks handed to the wave player, errors
// while speaking, and file mode.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "apoio.h"
#include "console/console.h"
#include "plataforma/arquivos.h"
#include "plataforma/diario.h"
#include "plataforma/nenhuma/roteiro.h"
#include "tradutor/engine/tts.h"
#include "tradutor/voices/motor/cola_motor.h"
#include "tradutor/voices/despachante.h"
#include "tradutor/wave/wave.h"

namespace {

using testing::ElementsAre;

// Each test gets its own temporary directory, which the environment variables below point the
// program and the fake library at. SetUp builds the platform, console, wave player and engine in
// that order, and TearDown destroys them in reverse.
class TtsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Creates empty ini and key files, so the files named by TALVEN_DIR and TALVEN_TECLAS exist.
    apoio::EscreverArquivo(dir / "TALVEN.INI", "");
    apoio::EscreverArquivo(dir / "teclas", "");
    // One phoneme per letter; "a" lasts what each test needs, pauses nothing.
    arquivos = {Escrever("p.nrl", "(A)=a\n(B)=b\n"), Escrever("p.exc", ""), Escrever("p.abr", ""), "",
                Escrever("p.dfn", "_ a\na _\na a\na b\nb _\n_ _\n")};
    // At 16000 samples a second, 5 ms of "a" is 80 samples, or 160 bytes, which is why the first
    // test expects "read 80".
    Duracao(5);
    plataforma = plataforma::CriarPlataformaNenhuma();
    // The log goes to the file named by TALVEN_DIARIO, and Trechos later parses that file for the
    // queued chunks.
    plataforma::diario::Abrir(&plataforma->relogio());
    console = std::make_unique<console::Console>(*plataforma);
    wave = std::make_unique<wave::WavePlayer>(*console);
    // The engine keeps a pointer to the wave player and gets a callback that ignores its text.
    motor = std::make_unique<engine::Tts>(wave.get(), [](std::string_view) {});
    // Loads the fake library, which records each call as a line in the file named by
    // FALSO_REGISTRO.
    motor->mbrola().nome = MBROLA_FALSO;
  }
  void TearDown() override {
    // The engine holds the wave player, the player holds the console and the console holds the
    // platform, so each is reset before the one it uses. The log is closed last.
    motor.reset();
    wave.reset();
    console.reset();
    plataforma.reset();
    plataforma::diario::Fechar();
  }
  // Returns the full path, ready to be stored in arquivos.
  std::string Escrever(const std::string& nome, const std::string& conteudo) {
    apoio::EscreverArquivo(dir / nome, conteudo);
    return (dir / nome).string();
  }
  void Duracao(int ms) {
    // Sets how long "a" lasts and gives the "__" pause zero length. The accented section names are
    // written as Windows-1252 bytes.
    arquivos.prosodia = Escrever("p.pro", "[DURA\xC7\xC3O]\na=" + std::to_string(ms) + "\n__=0\n[CHAVES]\n[PROS\xD3" "DIA]\n");
  }
  // Can be called again on the same engine; the registry test shows each new init is preceded by
  // "close".
  bool Iniciar(const std::string& banco = "voz") { return motor->TtsInit(banco, arquivos); }
  // The calls the fake library saw since the last look.
  std::vector<std::string> Chamadas() {
    std::vector<std::string> r = apoio::Linhas(apoio::LerArquivo(dir / "registro"));
    // Deleting the file means the next call returns only the calls made after this one.
    std::filesystem::remove(dir / "registro");
    return r;
  }
  // Bytes of every chunk queued on the headless audio device.
  std::vector<int> Trechos() {
    std::vector<int> r;
    for (const std::string& l : apoio::Linhas(apoio::LerArquivo(dir / "diario"))) {
      const size_t p = l.find(" bloco ");
      if (p != std::string::npos) {
        // " bloco " is 7 characters, so p + 7 is where the byte count starts; stoi stops at the
        // space after it.
        r.push_back(std::stoi(l.substr(p + 7)));
        EXPECT_THAT(l, testing::HasSubstr(" 16000/16/1 "));
      }
    }
    return r;
  }

  // Declared before the variables so the directory outlives every path they name.
  apoio::DiretorioTemporario dir;
  apoio::Variavel sistema{"TALVEN_DIR", dir.caminho().string()};
  apoio::Variavel tela{"TALVEN_TELA", "nenhuma"};
  apoio::Variavel diario{"TALVEN_DIARIO", (dir / "diario").string()};
  apoio::Variavel teclas{"TALVEN_TECLAS", (dir / "teclas").string()};
  apoio::Variavel registro{"FALSO_REGISTRO", (dir / "registro").string()};
  engine::ArquivosDoMotor arquivos;
  std::unique_ptr<plataforma::Plataforma> plataforma;
  std::unique_ptr<console::Console> console;
  std::unique_ptr<wave::WavePlayer> wave;
  std::unique_ptr<engine::Tts> motor;
};

TEST_F(TtsTest, WritesEveryLineWithItsLineEndAndFlushesAfterTheLast) {
  ASSERT_TRUE(Iniciar());
  // A successful start is the init with the bank name, followed by "noerror 1".
  EXPECT_THAT(Chamadas(), ElementsAre("init voz", "noerror 1"));
  EXPECT_TRUE(motor->TtsSpeak("ab"));
  // "ab": two letters, so no stress; empty lines are not sent.
  EXPECT_THAT(Chamadas(), ElementsAre("reset", "write ;", "write _ 0", "write ;ab", "write a 5", "read 80",
                                      "write b 100", "read 1600", "write _ 0", "flush"));
  // Blanks only: nothing at all reaches the library.
  EXPECT_TRUE(motor->TtsSpeak(" \t\r\n "));
  // Text made only of blanks produces no reset or write, and still counts as success.
  EXPECT_THAT(Chamadas(), ElementsAre());
  motor->TtsClose();
  EXPECT_THAT(Chamadas(), ElementsAre("close"));
  // TtsClose also unloads the library.
  EXPECT_FALSE(motor->mbrola().Carregada());
}

// Chunk sizes follow from the duration of "a": 250 ms is 4000 samples, or 8000 bytes, and 1000 ms
// is 32000 bytes.
TEST_F(TtsTest, ChunksFollowTheSixteenThousandByteRule) {
  const struct {
    int ms;              // of each "a"
    const char* leitura; // most samples per read
    const char* texto;
    std::vector<int> trechos;
  } casos[] = {
      {5, "", "a", {256}},                  // 160 bytes, padded with silence
      {250, "", "a a", {8000, 8000}},       // 8000 + 8000 reaches 16000: the first goes alone
      {1000, "", "a a", {32000, 32000}},    // a read of 32000 into an empty image goes alone
      {600, "4000", "a", {8000, 11200}},       // reads of 8000 bytes: 8000 + 8000, then 8000 + 3200
      {200, "", "a a a", {12800, 6400}},    // 6400 + 6400 stays under 16000
  };
  // Each case starts the engine again and starts a new log, so Trechos sees only that case's
  // chunks.
  for (const auto& c : casos) {
    Duracao(c.ms);
    // The variable is restored at the end of each iteration. An empty value gives the fake no
    // limit on samples per read.
    apoio::Variavel leitura{"FALSO_LEITURA", c.leitura};
    ASSERT_TRUE(Iniciar());
    // The log is deleted and then reopened on the same clock, so its lines begin afresh.
    std::filesystem::remove(dir / "diario");
    plataforma::diario::Abrir(&plataforma->relogio());
    EXPECT_TRUE(motor->TtsSpeak(c.texto));
    while (motor->TtsIsSpeaking()) console->WaitMessage();
    EXPECT_EQ(Trechos(), c.trechos) << c.ms << " " << c.texto;
  }
}

TEST_F(TtsTest, ShortChunkIsPaddedWithSilenceAndPlaysAtItsOwnRate) {
  // Both flags are set before speaking to show that the 160-byte chunk still comes out as one
  // padded chunk and that speaking leaves the flags as they were.
  wave->FastPlayback = true;
  wave->CutSpeech = true;
  ASSERT_TRUE(Iniciar());
  EXPECT_TRUE(motor->TtsSpeak("a"));
  EXPECT_TRUE(wave->FastPlayback);
  EXPECT_TRUE(wave->CutSpeech);
  while (motor->TtsIsSpeaking()) console->WaitMessage();
  EXPECT_THAT(Trechos(), ElementsAre(256));
}

TEST_F(TtsTest, ErrorsMakeTheResultFalseAndSpeechGoesOn) {
  {
    // Instead of a read after "write a 5", the engine resets the library and goes on with "b".
    apoio::Variavel erro{"FALSO_ERRO", "4"};  // the "a" of the word
    ASSERT_TRUE(Iniciar());
    Chamadas();
    EXPECT_FALSE(motor->TtsSpeak("ab"));
    EXPECT_THAT(Chamadas(), ElementsAre("reset", "write ;", "write _ 0", "write ;ab", "write a 5", "reset",
                                        "write b 100", "read 1600", "write _ 0", "flush"));
  }
  {
    // Here the read itself fails with -1, and the engine then resets and goes on with "b".
    apoio::Variavel falha{"FALSO_FALHA", "4"};
    ASSERT_TRUE(Iniciar());
    Chamadas();
    EXPECT_FALSE(motor->TtsSpeak("ab"));
    EXPECT_THAT(Chamadas(), ElementsAre("reset", "write ;", "write _ 0", "write ;ab", "write a 5", "read -1", "reset",
                                        "write b 100", "read 1600", "write _ 0", "flush"));
  }
  // Once the variables are restored, the same engine speaks successfully without a new Iniciar.
  EXPECT_TRUE(motor->TtsSpeak("ab"));
}

TEST_F(TtsTest, InitialisationFailures) {
  // Saved so the test can show that a failure to load the library leaves this text unchanged.
  const std::string antes = motor->TtsErrorText();
  {
    apoio::Variavel init{"FALSO_INIT", "-1"};
    EXPECT_FALSE(Iniciar());
    // A negative init answer unloads the library again.
    EXPECT_FALSE(motor->mbrola().Carregada());
  }
  {
    apoio::Variavel init{"FALSO_INIT", "3"};  // only a negative answer fails
    EXPECT_TRUE(Iniciar());
  }
  // This library lacks a symbol, and the reason names it in motivo instead of in TtsErrorText.
  motor->mbrola().nome = MBROLA_INCOMPLETO;
  EXPECT_FALSE(Iniciar());
  EXPECT_THAT(motor->mbrola().motivo, testing::HasSubstr("appendf0_Phone"));
  motor->mbrola().nome = (dir / "nenhuma.so").string();
  EXPECT_FALSE(Iniciar());
  EXPECT_EQ(motor->TtsErrorText(), antes);
  // After a failed start, speaking fails.
  EXPECT_FALSE(motor->TtsSpeak("a"));
  // A failure after the voice opened keeps the library until TtsClose.
  motor->mbrola().nome = MBROLA_FALSO;
  // A missing abbreviations file fails the start after the library has loaded.
  arquivos.abreviaturas = (dir / "falta.abr").string();
  EXPECT_FALSE(Iniciar());
  EXPECT_EQ(motor->TtsErrorText(), "Erro no arquivo de abreviaturas");
  EXPECT_TRUE(motor->mbrola().Carregada());
}

TEST_F(TtsTest, TheDatabaseIsLookedUpInTheRegistry) {
  // Registry text in REGEDIT4 form: "br4" has an empty default value, and "minha" has a Windows
  // path with doubled backslashes.
  apoio::EscreverArquivo(dir / "TALVEN.REG",
                         "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\br4]\n@=\"\"\n"
                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\minha]\n@=\"d:\\\\vozes\\\\minha\"\n");
  // An empty bank name uses "br4", whose empty value resolves to the motor folder under the data
  // directory.
  ASSERT_TRUE(Iniciar(""));
  // A registered name resolves to its value with the backslashes turned into slashes.
  ASSERT_TRUE(Iniciar("minha"));
  // A name containing a slash is passed to the library as it stands.
  ASSERT_TRUE(Iniciar("/outra/voz"));
  EXPECT_THAT(Chamadas(), ElementsAre("init " + plataforma::DiretorioDeDados() + "/motor/br4", "noerror 1",
                                      "close", "init d:/vozes/minha", "noerror 1", "close", "init /outra/voz",
                                      "noerror 1"));
}

// The canonical header, field by field: block alignment and byte rate
// follow the sample size and the channels.
std::string Cabecalho(uint32_t taxa, uint16_t bits, uint16_t canais, uint32_t dados) {
  std::string h;
  // Appends v in little-endian order over the given number of bytes.
  const auto n = [&h](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) h += char(v >> (8 * i));
  };
  // For example, 16 bits and 2 channels give 4 bytes per block, and a byte rate of 22050 × 4 =
  // 88200.
  const uint16_t alinhamento = uint16_t(bits / 8 * canais);
  h += "RIFF";
  // The RIFF size counts everything after its own field: 44 − 8 = 36 header bytes plus the data.
  n(dados + 36, 4);
  h += "WAVEfmt ";
  // The fmt chunk is 16 bytes long, and format 1 is PCM.
  n(16, 4);
  n(1, 2);
  n(canais, 2);
  n(taxa, 4);
  n(taxa * alinhamento, 4);
  n(alinhamento, 2);
  n(bits, 2);
  h += "data";
  n(dados, 4);
  return h;
}

TEST(CabecalhoTest, BlockAlignmentIsTheBytesOfOneSampleOfEveryChannel) {
  const struct {
    int32_t taxa, bits, canais, dados;
  } casos[] = {{16000, 16, 1, 0}, {16000, 16, 1, 31990}, {22050, 16, 2, 256}, {11025, 8, 1, 100}};
  for (const auto& c : casos) {
    // The builder writes into a 44-byte buffer in place.
    std::string h(44, '\0');
    engine::BuildWaveHeader(reinterpret_cast<uint8_t*>(h.data()), c.taxa, c.bits, c.canais, c.dados);
    EXPECT_EQ(h, Cabecalho(uint32_t(c.taxa), uint16_t(c.bits), uint16_t(c.canais), uint32_t(c.dados)))
        << c.taxa << "/" << c.bits << "/" << c.canais;
  }
}

TEST_F(TtsTest, FileModeAppendsEveryTextAndWritesTheLengthAtClose) {
  // Each "a" is 250 ms, or 8000 bytes. The three texts hold four of them, so 4 × 8000 bytes follow
  // the header.
  Duracao(250);
  const std::string saida = (dir / "saida.wav").string();
  motor->TtsSetOutputFile(saida);
  ASSERT_TRUE(Iniciar());
  const auto Tamanho = [&] {
    const std::string w = apoio::LerArquivo(saida);
    uint32_t n = 0;
    std::memcpy(&n, w.data() + 40, 4);
    return std::pair<size_t, uint32_t>(w.size(), n);
  };
  // After the start, the file holds only the header, with a data length of 0.
  EXPECT_EQ(Tamanho(), (std::pair<size_t, uint32_t>(44, 0)));
  for (const char* texto : {"a", "a a", "a"}) EXPECT_TRUE(motor->TtsSpeak(texto));
  // In file mode nothing is played, so speaking is already over when TtsSpeak returns.
  EXPECT_FALSE(motor->TtsIsSpeaking());
  motor->TtsStop();
  // TtsStop leaves the samples in the file but does not fill in the data length.
  EXPECT_EQ(Tamanho(), (std::pair<size_t, uint32_t>(44 + 4 * 8000, 0)));
  motor->TtsClose();
  EXPECT_EQ(Tamanho(), (std::pair<size_t, uint32_t>(44 + 4 * 8000, 4 * 8000)));
  // The samples run on without gaps: 1, 2, 3, ...
  const std::string w = apoio::LerArquivo(saida);
  EXPECT_EQ(w.substr(0, 44), Cabecalho(16000, 16, 1, 4 * 8000));
  // Index 3999 to 4000 crosses from the first "a" to the second, and 15999 is the last of the
  // 16000 samples, so the count shows no gaps across texts.
  for (int i : {0, 3999, 4000, 15999}) {
    int16_t v = 0;
    std::memcpy(&v, w.data() + 44 + 2 * i, 2);
    EXPECT_EQ(v, i + 1);
  }
  // Nothing reached the audio device.
  EXPECT_THAT(Trechos(), ElementsAre());
  // A file in a directory that does not exist makes the start fail.
  motor->TtsSetOutputFile((dir / "nao" / "existe.wav").string());
  EXPECT_FALSE(Iniciar());
}

TEST_F(TtsTest, GlueStartsSpeaksAndStopsTheEngineAsABackEnd) {
  Duracao(1000);
  voices::ConfigMotor config{"voz", "", arquivos};
  voices::ColaMotor cola(config, *console, *motor);
  ASSERT_TRUE(cola.EngineBackendInit(7, 3, 11, ""));
  Chamadas();
  // Rate 3 and pitch 11: the factors 0.6 and 2.0 reach the lines.
  cola.EngineBackendSpeak("a b");
  // A 1000 ms "a" times the rate factor 0.6 gives 600.
  EXPECT_THAT(Chamadas(), testing::Contains("write a 600"));
  EXPECT_TRUE(cola.EngineBackendBusy());
  // A key while it speaks: the next busy test stops it and answers false.
  std::vector<plataforma::ItemRoteiro> tecla;
  std::string erro;
  // The script "x" is parsed into one item whose messages are posted to the window as a key press.
  ASSERT_TRUE(plataforma::LerRoteiro("x", tecla, erro)) << erro;
  for (const auto& m : tecla[0].mensagens) plataforma->janela().PostarMensagem(m);
  EXPECT_FALSE(cola.EngineBackendBusy());
  EXPECT_FALSE(motor->TtsIsSpeaking());
  // Stopping on the key is recorded in the log as "som-parado".
  EXPECT_THAT(apoio::LerArquivo(dir / "diario"), testing::HasSubstr(" som-parado"));
  cola.EngineBackendFinish();
  // EngineBackendFinish closes the library.
  EXPECT_THAT(Chamadas(), ElementsAre("close"));
  // A failed start still sets the factors.
  motor->mbrola().nome = (dir / "nenhuma.so").string();
  EXPECT_FALSE(cola.EngineBackendInit(0, -3, 0, ""));
}

TEST_F(TtsTest, DispatcherLogsEachEndOfTheEnginesSpeechOnceAndInUtf8) {
  Duracao(1000);
  // The dispatcher gets no other back end, only the engine with its bank and files.
  voices::Despachante despachante(*console, *wave, {}, {motor.get(), {"voz", "", arquivos}});
  ASSERT_TRUE(despachante.BackendInit(0, 0, 0, 3, ""));
  despachante.BackendStop();  // nothing speaks: nothing was stopped
  despachante.BackendSpeak("a");
  while (despachante.BackendBusy(0)) console->PauseMs(50);
  // Speech has already ended here, so this stop logs nothing.
  despachante.BackendStop();
  // A key while a word is spoken: the engine's busy test stops it.
  despachante.BackendSpeak("a b");
  std::vector<plataforma::ItemRoteiro> tecla;
  std::string erro;
  ASSERT_TRUE(plataforma::LerRoteiro("x", tecla, erro)) << erro;
  for (const auto& m : tecla[0].mensagens) plataforma->janela().PostarMensagem(m);
  EXPECT_FALSE(despachante.BackendBusy(0));
  // The busy test already stopped the speech, so "voz-parada" appears only once.
  despachante.BackendStop();
  despachante.BackendFinish();
  // The engine's reasons are Windows-1252 text; the log is UTF-8.
  engine::ArquivosDoMotor semRegras = arquivos;
  // A missing rules file makes the start fail with the reason checked below.
  semRegras.regras = (dir / "falta.nrl").string();
  voices::Despachante outro(*console, *wave, {}, {motor.get(), {"voz", "", semRegras}});
  EXPECT_FALSE(outro.BackendInit(0, 0, 0, 3, ""));
  std::vector<std::string> eventos;
  for (const std::string& l : apoio::Linhas(apoio::LerArquivo(dir / "diario")))
    if (l.find(" voz-") != std::string::npos) eventos.push_back(l.substr(l.find(' ') + 1));
  // The accented letter of the reason is expected as two UTF-8 bytes.
  EXPECT_THAT(eventos, ElementsAre("voz-inicio 3 motor voz", "voz-texto a", "voz-fim", "voz-texto a b", "voz-parada",
                                   "voz-falha 3 Erro na base de dados de portugu\xC3\xAAs"));
}

}  // namespace
