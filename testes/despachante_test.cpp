// The voice back-end dispatcher and its two kinds of back-end, against fake
// voices on the headless platform: the calls each rule makes, the waits in
// virtual time, the notices delivered when the program pumps, and the log.
#include <algorithm>
#include <climits>
#include <cstdint>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "apoio.h"
#include "console/console.h"
#include "plataforma/diario.h"
#include "tradutor/voices/despachante.h"
#include "tradutor/wave/wave.h"
#include "vozes_falsas.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::Not;

class DespachanteTest : public testing::Test {
 protected:
  DespachanteTest() {
    // The platform spy comes first and the log opens on its clock, so logged events and the waits
    // measured by Agora share one virtual time.
    plataforma = std::make_unique<falsas::PlataformaEspia>(plataforma::CriarPlataformaNenhuma());
    plataforma::diario::Abrir(&plataforma->relogio());
    console = std::make_unique<console::Console>(*plataforma);
    wave = std::make_unique<wave::WavePlayer>(*console);
    // The fakes post their notices to this window; any test that resets estado has to set this
    // pointer again.
    estado.janela = &plataforma->janela();
    // The dispatcher is built over references to the console and the wave player, so it has to be
    // destroyed before either of them. The factory lambda records each kind it is asked for and
    // returns null while semServico is set, which is how a test makes a service unavailable.
    despachante = std::make_unique<voices::Despachante>(*console, *wave, [this](int tipo) {
      tiposPedidos.push_back(tipo);
      return semServico ? nullptr : std::make_unique<falsas::ServicoFalso>(estado);
    });
  }
  ~DespachanteTest() override {
    // Objects are reset in reverse order of construction, each before the ones it was built over.
    // The log is closed last, once nothing can still write to it.
    despachante.reset();
    wave.reset();
    console.reset();
    plataforma.reset();
    plataforma::diario::Fechar();
  }

  // The calls made from now on, and the log lines of the voice events.
  std::vector<std::string> Chamadas() {
    // Swapping empties the record, so each call returns only what happened since the previous
    // call. Tests also call it bare, just to throw away start-up or finish calls.
    std::vector<std::string> r;
    r.swap(estado.chamadas);
    return r;
  }
  // Rereads the whole log file on each call and drops each line's first field, up to its first
  // space. A line with no space is kept whole, since npos plus one is zero. Only lines that begin
  // with prefixo remain, so Diario("bipe") sees the beeps and Diario() the voice events.
  std::vector<std::string> Diario(const std::string& prefixo = "voz-") {
    std::vector<std::string> r;
    for (const std::string& l : apoio::Linhas(apoio::LerArquivo(dir / "diario"))) {
      std::string e = l.substr(l.find(' ') + 1);
      if (e.rfind(prefixo, 0) == 0) r.push_back(e);
    }
    return r;
  }
  // Virtual milliseconds from the spy clock; the difference across a call measures the waits that
  // call made, without any real sleeping.
  uint64_t Agora() { return plataforma->relogio().AgoraMs(); }
  // Counts every message with this code posted since the fixture began, not just new ones, so
  // tests compare against a count taken earlier.
  size_t Postadas(uint32_t codigo) {
    auto& p = plataforma->janela().postadas;
    return size_t(std::count(p.begin(), p.end(), codigo));
  }
  // Queues a character message as if a key had been pressed; nothing here takes it off the queue,
  // so it stays pending for the calls that follow.
  void Tecla(uint8_t c) {
    plataforma::Mensagem m;
    m.codigo = plataforma::WM_CHAR;
    m.caractere = c;
    plataforma->janela().PostarMensagem(m);
  }

  // Declared before diario, whose value is built from this path; members are built in declaration
  // order, before the constructor body opens the log.
  apoio::DiretorioTemporario dir;
  apoio::Variavel diario{"TALVEN_DIARIO", (dir / "diario").string()};
  apoio::Variavel teclas{"TALVEN_TECLAS", ""};
  falsas::Estado estado;
  // The factory reads this on every start, so setting it before BackendInit makes that start find
  // no service.
  bool semServico = false;
  std::vector<int> tiposPedidos;
  std::unique_ptr<falsas::PlataformaEspia> plataforma;
  std::unique_ptr<console::Console> console;
  std::unique_ptr<wave::WavePlayer> wave;
  std::unique_ptr<voices::Despachante> despachante;
};

// Kinds 5 and 54 open with a voice choice and the other kinds with an engine mode selection. The
// factory must be asked exactly once, for the kind given.
TEST_F(DespachanteTest, EachKindReachesItsServiceAndInterface) {
  struct {
    int tipo;
    const char* servico;
    const char* primeiraChamada;
  } casos[] = {
      {5, "speechd", "SetVoice 0"}, {54, "espeak", "SetVoice 0"}, {4, "espeak", "Select id-Modo1"},
      {0, "espeak", "Select id-Modo1"}, {7, "espeak", "Select id-Modo1"},
  };
  for (const auto& c : casos) {
    tiposPedidos.clear();
    ASSERT_TRUE(despachante->BackendInit(1, 0, 0, c.tipo, "")) << c.tipo;
    EXPECT_THAT(tiposPedidos, ElementsAre(c.tipo));
    EXPECT_STREQ(voices::BackendDoTipo(c.tipo).servico, c.servico);
    EXPECT_EQ(Chamadas().at(0), c.primeiraChamada) << c.tipo;
    despachante->BackendFinish();
    // Throws away the calls made by the finish, so the next case sees only its own start.
    Chamadas();
  }
}

// Only kind 4 itself takes a rate above 10: every other kind takes it as 0,
// the kinds that fall back to the engine-mode interface too.
TEST_F(DespachanteTest, ARateAboveTenIsZeroForEveryKindButFour) {
  // dada is the rate the log reports as given. For example, kind 54 at 11 logs 0 and sends SetRate
  // 0, while at 10 it logs and sends 10.
  struct {
    int tipo, velocidade, dada;
    const char* chamada;  // how the rate reached the voice; null: not at all
  } casos[] = {
      {5, 15, 0, "SetRate 0"},    {54, 11, 0, "SetRate 0"},   {54, 10, 10, "SetRate 10"},
      {4, 15, 15, "SpeedSet 15"}, {4, 150, 150, "SpeedSet 150"}, {7, 15, 0, nullptr},
      {0, 11, 0, nullptr},        {7, 10, 10, "SpeedSet 10"},
  };
  for (const auto& c : casos) {
    ASSERT_TRUE(despachante->BackendInit(1, c.velocidade, 0, c.tipo, "")) << c.tipo << " " << c.velocidade;
    const std::vector<std::string> chamadas = Chamadas();
    if (c.chamada) EXPECT_THAT(chamadas, Contains(c.chamada)) << c.tipo << " " << c.velocidade;
    else EXPECT_THAT(chamadas, Not(Contains(testing::StartsWith("SpeedSet")))) << c.tipo << " " << c.velocidade;
    EXPECT_EQ(Diario("BackendInit").back(),
              "BackendInit 1 " + std::to_string(c.dada) + " 0 " + std::to_string(c.tipo));
    despachante->BackendFinish();
    Chamadas();
  }
}

// ---- The asynchronous voice: kinds 5 and 54 ----

struct CasoVoz {
  // voz is the 1-based number asked for, chamadas the two calls expected first, and nome the voice
  // the start logs.
  int voz, rate;
  std::vector<std::string> chamadas;
  const char* nome;
};

TEST_F(DespachanteTest, VoiceNumberOutOfRangeTakesTheFirstVoiceAtRateZero) {
  // With the two fake voices, numbers 1 and 2 pick indexes 0 and 1 and keep their rate, even a
  // negative one. Numbers 0, 3 and -1 are out of range, so they take index 0 with the rate forced
  // to 0.
  const CasoVoz casos[] = {
      {1, 4, {"SetVoice 0", "SetRate 4"}, "Primeira"},
      {2, -3, {"SetVoice 1", "SetRate -3"}, "Segunda"},
      {0, 4, {"SetVoice 0", "SetRate 0"}, "Primeira"},
      {3, 4, {"SetVoice 0", "SetRate 0"}, "Primeira"},
      {-1, 7, {"SetVoice 0", "SetRate 0"}, "Primeira"},
  };
  // Both asynchronous kinds have to treat the number the same way.
  for (int tipo : {5, 54}) {
    for (const CasoVoz& c : casos) {
      ASSERT_TRUE(despachante->BackendInit(c.voz, c.rate, 9, tipo, ""));
      // The pitch is not used; a start that speaks nothing asks once whether it is busy.
      EXPECT_EQ(Chamadas(), (std::vector<std::string>{c.chamadas[0], c.chamadas[1], "Wait 20"}))
          << tipo << " " << c.voz;
      EXPECT_EQ(Diario().back(), "voz-inicio " + std::to_string(tipo) + " " + c.nome);
    }
  }
}

TEST_F(DespachanteTest, VoiceStartUpFailuresLeaveTheReasonInTheLog) {
  struct {
    const char* nome;
    // Each case sets either the fixture flag semServico or a field of the fake state before the
    // start.
    std::function<void(falsas::Estado&, bool&)> preparar;
    std::string falha;
  } casos[] = {
      {"no service", [](falsas::Estado&, bool& sem) { sem = true; }, "voz-falha 5 servico speechd indisponivel"},
      {"no voice object", [](falsas::Estado& e, bool&) { e.semServicoDeVoz = true; }, "voz-falha 5 sem voz falsa"},
      {"no voices", [](falsas::Estado& e, bool&) { e.vozes.clear(); }, "voz-falha 5 nenhuma voz instalada"},
      {"voice refused", [](falsas::Estado& e, bool&) { e.recusaVoz = true; },
       "voz-falha 5 a voz Primeira foi recusada"},
  };
  for (auto& c : casos) {
    // Reset before each case so one case's failure flag cannot leak into the next. The reset also
    // clears the window pointer, hence the line after.
    estado = {};
    estado.janela = &plataforma->janela();
    semServico = false;
    c.preparar(estado, semServico);
    EXPECT_FALSE(despachante->BackendInit(1, 0, 0, 5, "")) << c.nome;
    EXPECT_EQ(Diario().back(), c.falha) << c.nome;
  }
  // A refused rate is not a failure: the voice keeps its own.
  estado = {};
  estado.recusaRate = true;
  EXPECT_TRUE(despachante->BackendInit(1, 3, 0, 5, ""));
}

// A voice whose list comes in the background starts without it: the voice
// is chosen, by the same rule, just before the first text.
TEST_F(DespachanteTest, AVoiceListedInTheBackgroundIsChosenBeforeTheFirstText) {
  // When the list arrives late, the start logs the voice by the number asked for, such as VOZ=2,
  // not by name.
  const CasoVoz casos[] = {
      {2, -3, {"SetVoice 1", "SetRate -3"}, "VOZ=2"},
      {3, 4, {"SetVoice 0", "SetRate 0"}, "VOZ=3"},
  };
  for (const CasoVoz& c : casos) {
    estado.listaEmSegundoPlano = true;
    ASSERT_TRUE(despachante->BackendInit(c.voz, c.rate, 0, 5, ""));
    // Only the busy test happens at start; no voice or rate is set yet.
    EXPECT_THAT(Chamadas(), ElementsAre("Wait 20")) << c.voz;
    EXPECT_EQ(Diario().back(), std::string("voz-inicio 5 ") + c.nome);
    despachante->BackendSpeak("sol");
    despachante->BackendSpeak("lua");
    // The choice is made once, before the first text; the second text goes straight to Speak.
    EXPECT_THAT(Chamadas(), ElementsAre(c.chamadas[0], c.chamadas[1], "Speak [sol]", "Speak [lua]")) << c.voz;
    despachante->BackendFinish();
    Chamadas();
  }
}

// When that late choice fails, the text is not spoken: the failure is logged
// with its reason, as a voice that gives up while speaking.
TEST_F(DespachanteTest, AVoiceThatCannotBeChosenLateLogsWhyAtTheFirstText) {
  struct {
    std::function<void(falsas::Estado&)> preparar;
    std::string falha;
  } casos[] = {
      {[](falsas::Estado& e) { e.vozes.clear(); }, "voz-falha 5 nenhuma voz instalada"},
      {[](falsas::Estado& e) { e.recusaVoz = true; }, "voz-falha 5 a voz Primeira foi recusada"},
  };
  for (auto& c : casos) {
    // Each round replaces the dispatcher while the old estado is still in place, and only then
    // resets estado. This factory ignores semServico and records no kind.
    despachante = std::make_unique<voices::Despachante>(
        *console, *wave, [this](int) { return std::make_unique<falsas::ServicoFalso>(estado); });
    estado = {};
    estado.janela = &plataforma->janela();
    estado.listaEmSegundoPlano = true;
    c.preparar(estado);
    ASSERT_TRUE(despachante->BackendInit(1, 0, 0, 5, "")) << c.falha;
    despachante->BackendSpeak("sol");
    // The failed late choice leaves nothing in progress, so the dispatcher answers quiet at once.
    EXPECT_FALSE(despachante->BackendBusy(0)) << c.falha;
    EXPECT_TRUE(despachante->Falhou()) << c.falha;
    EXPECT_THAT(Chamadas(), Not(Contains("Speak [sol]"))) << c.falha;
    // The text is still logged before the failure, which then becomes the last line; unlike a
    // refused Speak, no beep follows.
    EXPECT_THAT(Diario(), testing::IsSupersetOf({std::string("voz-texto sol"), c.falha}));
    EXPECT_EQ(Diario().back(), c.falha);
    EXPECT_THAT(Diario("bipe"), IsEmpty()) << c.falha;
  }
}

TEST_F(DespachanteTest, KindThreeWithoutTheEngineDoesNotStart) {
  // Kind 3 fails before the factory is consulted, so no kind is recorded and the failure is the
  // only log line.
  EXPECT_FALSE(despachante->BackendInit(1, 0, 0, 3, ""));
  EXPECT_THAT(tiposPedidos, IsEmpty());
  EXPECT_THAT(Diario(), ElementsAre("voz-falha 3 sem o motor fonetico"));
}

TEST_F(DespachanteTest, VoiceSpeaksAnEmptyTextAsOneBlankAndBeepsWhenSpeakFails) {
  ASSERT_TRUE(despachante->BackendInit(1, 0, 0, 54, ""));
  Chamadas();
  // An empty text is sent as a single blank, while a non-empty one passes unchanged, digits and
  // punctuation included.
  despachante->BackendSpeak("");
  despachante->BackendSpeak("Bom dia, 5");
  EXPECT_THAT(Chamadas(), ElementsAre("Speak [ ]", "Speak [Bom dia, 5]"));
  EXPECT_THAT(Diario("bipe"), IsEmpty());
  // A Speak the voice refuses adds one beep to the log, but the text line was logged first all the
  // same.
  estado.falhaSpeak = true;
  despachante->BackendSpeak("sol");
  EXPECT_THAT(Diario("bipe"), ElementsAre("bipe"));
  // The empty text is logged as a bare voz-texto, not as the blank that was actually sent.
  EXPECT_THAT(Diario(), ElementsAre("voz-inicio 54 Primeira", "voz-texto", "voz-texto Bom dia, 5", "voz-texto sol"));
}

TEST_F(DespachanteTest, VoiceBusyWaitsTwentyMsOnSpeakCompleteAndWakesTheWaitingLoop) {
  ASSERT_TRUE(despachante->BackendInit(1, 0, 0, 5, ""));
  // The fake answers busy for the next two busy tests.
  estado.ocupadaPor = 2;
  despachante->BackendSpeak("sol");
  Chamadas();
  // Taken after the speak, so only the wake-ups posted by the busy tests below are counted.
  size_t antes = Postadas(plataforma::WM_ACORDAR_VOZ);
  EXPECT_TRUE(despachante->BackendBusy(0));
  EXPECT_TRUE(despachante->BackendBusy(0));
  // Each busy answer posts one wake-up message, two in all.
  EXPECT_EQ(Postadas(plataforma::WM_ACORDAR_VOZ), antes + 2);
  EXPECT_FALSE(despachante->BackendBusy(0));
  EXPECT_FALSE(despachante->BackendBusy(0));
  // Nothing is posted once the voice is quiet, and its end is logged once.
  EXPECT_EQ(Postadas(plataforma::WM_ACORDAR_VOZ), antes + 2);
  // Every busy test waits 20 ms on the voice, whether it is busy or quiet: four tests give four
  // waits.
  EXPECT_THAT(Chamadas(), ElementsAre("Wait 20", "Wait 20", "Wait 20", "Wait 20"));
  // voz-fim appears once, even though two tests found the voice quiet.
  EXPECT_THAT(Diario(), ElementsAre("voz-inicio 5 Primeira", "voz-texto sol", "voz-fim"));
}

// A voice that gives up in the middle of a text is quiet, and the reason is
// logged once, instead of the text's end.
TEST_F(DespachanteTest, AVoiceThatGivesUpIsQuietAndLogsWhyOnce) {
  ASSERT_TRUE(despachante->BackendInit(1, 0, 0, 5, ""));
  // A large count keeps the fake busy for the whole test unless it gives up.
  estado.ocupadaPor = 100;
  despachante->BackendSpeak("sol");
  EXPECT_TRUE(despachante->BackendBusy(0));
  EXPECT_FALSE(despachante->Falhou());
  // Setting a reason makes the fake give up, and the next busy test turns that into a failure.
  estado.desistiu = "o texto nao terminou";
  EXPECT_FALSE(despachante->BackendBusy(0));
  EXPECT_FALSE(despachante->BackendBusy(0));
  EXPECT_TRUE(despachante->Falhou());
  // The reason takes the place of voz-fim and is logged only once across the two busy tests.
  EXPECT_THAT(Diario(), ElementsAre("voz-inicio 5 Primeira", "voz-texto sol", "voz-falha 5 o texto nao terminou"));
}

TEST_F(DespachanteTest, VoiceStopPurgesThenPausesFiftyMs) {
  ASSERT_TRUE(despachante->BackendInit(1, 0, 0, 54, ""));
  estado.ocupadaPor = 100;
  despachante->BackendSpeak("uma frase comprida");
  Chamadas();
  uint64_t t0 = Agora();
  // The stop purges what is queued, then pauses 50 ms of virtual time.
  despachante->BackendStop();
  EXPECT_EQ(Agora() - t0, 50u);
  EXPECT_THAT(Chamadas(), ElementsAre("Purge [ ]"));
  EXPECT_FALSE(despachante->BackendBusy(0));
  // A stopped text has no end of its own.
  EXPECT_THAT(Diario(), ElementsAre("voz-inicio 54 Primeira", "voz-texto uma frase comprida", "voz-parada"));
}

TEST_F(DespachanteTest, VoiceFinishWaitsInSteps) {
  ASSERT_TRUE(despachante->BackendInit(1, 0, 0, 5, ""));
  // The fake gives three busy answers before it goes quiet; the finish spends 900 ms of virtual
  // time waiting them out.
  estado.ocupadaPor = 3;
  despachante->BackendSpeak("sol");
  uint64_t t0 = Agora();
  despachante->BackendFinish();
  EXPECT_EQ(Agora() - t0, 900u);
}

TEST_F(DespachanteTest, InitWaitsWhileABackEndStartsBySpeaking) {
  // A voice busy at start: the dispatcher pauses 50 ms between busy tests.
  estado.ocupadaAgora = 3;
  uint64_t t0 = Agora();
  // Three busy answers at 50 ms each give 3 × 50 = 150 ms before the start returns.
  ASSERT_TRUE(despachante->BackendInit(1, 0, 0, 54, ""));
  EXPECT_EQ(Agora() - t0, 150u);
}

// ---- The engine-mode interface: every other kind ----

struct CasoModo {
  // voz is the mode number asked for and escolhido the mode expected to be selected.
  int voz;
  std::vector<std::string> modos;
  const char* escolhido;  // null: no start
};

// The list is read no further than one call past the last mode, however
// large the number.
TEST_F(DespachanteTest, ModeNumberZeroIsTheFirstAndBeyondTheLastIsTheLast) {
  // For example, 0 and 1 both take A, 3 with two modes takes the last one, B, and an empty list
  // gives no start.
  const CasoModo casos[] = {
      {0, {"A", "B"}, "A"}, {1, {"A", "B"}, "A"}, {2, {"A", "B"}, "B"},
      {3, {"A", "B"}, "B"}, {9, {"A"}, "A"},      {1, {}, nullptr},
      {INT_MAX, {"A", "B"}, "B"},
  };
  for (int tipo : {4, 0, 7}) {
    for (const CasoModo& c : casos) {
      estado.modos = c.modos;
      // Reset so the bound checked below counts only this start's calls.
      estado.chamadasNext = 0;
      bool pronto = despachante->BackendInit(c.voz, 0, 0, tipo, "");
      ASSERT_EQ(pronto, c.escolhido != nullptr) << tipo << " " << c.voz;
      // The bound is the number asked for, at least 1, but never more than the mode count plus
      // one. INT_MAX with two modes allows 3 calls, and 9 with one mode allows 2. Both sides are
      // taken as int64_t, so INT_MAX and the size compare without overflow or mixing signed and
      // unsigned.
      EXPECT_LE(estado.chamadasNext, std::min<int64_t>(std::max(c.voz, 1), int64_t(c.modos.size()) + 1)) << tipo << " " << c.voz;
      std::vector<std::string> chamadas = Chamadas();
      if (c.escolhido) {
        EXPECT_EQ(chamadas.at(0), std::string("Select id-") + c.escolhido);
        EXPECT_EQ(Diario().back(), "voz-inicio " + std::to_string(tipo) + " " + c.escolhido);
        // Only a started back-end is finished; a failed start has nothing to release.
        despachante->BackendFinish();
      } else {
        EXPECT_THAT(chamadas, IsEmpty());
        EXPECT_EQ(Diario().back(), "voz-falha " + std::to_string(tipo) + " nenhum modo instalado");
      }
      Chamadas();
    }
  }
}

// The expected calls fix the order: select, register the audio notice, then speed, then pitch.
// Speed and pitch are each set only when nonzero, and a negative pitch still counts as set.
TEST_F(DespachanteTest, EngineRateAndPitchAreSetOnlyWhenNotZero) {
  struct {
    int rate, pitch;
    std::vector<std::string> chamadas;
  } casos[] = {
      {0, 0, {"Select id-Modo1", "Register"}},
      {150, 0, {"Select id-Modo1", "Register", "SpeedSet 150"}},
      {0, 60, {"Select id-Modo1", "Register", "PitchSet 60"}},
      {15, -2, {"Select id-Modo1", "Register", "SpeedSet 15", "PitchSet -2"}},
  };
  for (const auto& c : casos) {
    ASSERT_TRUE(despachante->BackendInit(1, c.rate, c.pitch, 4, ""));
    EXPECT_EQ(Chamadas(), c.chamadas);
    despachante->BackendFinish();
    Chamadas();
  }
}

TEST_F(DespachanteTest, EngineStartUpFailures) {
  struct {
    const char* nome;
    std::function<void(falsas::Estado&)> preparar;
    std::string falha;
  } casos[] = {
      {"destination", [](falsas::Estado& e) { e.semDestino = true; }, "voz-falha 4 sem destino falso"},
      {"enumerator", [](falsas::Estado& e) { e.semEnumerador = true; }, "voz-falha 4 sem enumerador falso"},
      {"next", [](falsas::Estado& e) { e.falhaNext = true; }, "voz-falha 4 a lista de modos falhou"},
      {"select", [](falsas::Estado& e) { e.falhaSelect = true; }, "voz-falha 4 o modo Modo1 nao foi selecionado"},
      {"register", [](falsas::Estado& e) { e.falhaRegister = true; },
       "voz-falha 4 o aviso de audio nao foi registrado"},
  };
  for (auto& c : casos) {
    estado = {};
    estado.janela = &plataforma->janela();
    c.preparar(estado);
    // A nonzero rate and pitch are asked for, so their absence shows the failure came before they
    // were set.
    EXPECT_FALSE(despachante->BackendInit(1, 100, 50, 4, "")) << c.nome;
    EXPECT_EQ(Diario().back(), c.falha) << c.nome;
    // A failed start sets neither speed nor pitch, and releases the engine it had.
    EXPECT_THAT(estado.chamadas, Not(Contains("SpeedSet 100"))) << c.nome;
    // Read straight from estado because the whole record was reset with it. The engine release
    // must appear exactly as often as Register was called.
    EXPECT_EQ(std::count(estado.chamadas.begin(), estado.chamadas.end(), "~Motor"),
              std::count(estado.chamadas.begin(), estado.chamadas.end(), "Register"))
        << c.nome;
  }
}

// The count sent with each text is its length plus one: "5." gives 3 and "sol" gives 4. After
// trimming, a lone digit gains a full stop and two digits do not.
TEST_F(DespachanteTest, EngineTextsAreTrimmedAndOneDigitGetsAFullStop) {
  struct {
    std::string texto;
    std::vector<std::string> enviado;
  } casos[] = {
      {"5", {"TextData [5.] 3"}},
      {"  sol \t\r\n", {"TextData [sol] 4"}},
      {"55", {"TextData [55] 3"}},
      {" 7 ", {"TextData [7.] 3"}},
      {"   ", {}},
      {"", {}},
      {"\x01\x1f", {}},
      {"P\xE3o", {"TextData [P\xE3o] 4"}},
  };
  ASSERT_TRUE(despachante->BackendInit(1, 0, 0, 4, ""));
  Chamadas();
  for (const auto& c : casos) {
    // A text that is only blanks or control bytes sends nothing; any other byte, non-ASCII
    // included, passes through unchanged.
    despachante->BackendSpeak(c.texto);
    EXPECT_EQ(Chamadas(), c.enviado) << c.texto;
  }
}

TEST_F(DespachanteTest, EngineTextFillsAtMostTheBuffer) {
  ASSERT_TRUE(despachante->BackendInit(1, 0, 0, 4, ""));
  Chamadas();
  // A text of 70000 characters is cut to 63999, and its count is 64000 by the same length-plus-one
  // rule used for the short texts.
  despachante->BackendSpeak(std::string(70000, 'a'));
  std::vector<std::string> c = Chamadas();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_THAT(c[0], testing::EndsWith("] 64000"));
  // Confirms the length: the bracketed text holds exactly 63999 characters.
  EXPECT_EQ(c[0].size(), std::string("TextData [] 64000").size() + 63999);
}

TEST_F(DespachanteTest, EngineSendsNothingWhileAKeyWaitsUnlessKeysDoNotStopSound) {
  ASSERT_TRUE(despachante->BackendInit(1, 0, 0, 4, ""));
  Chamadas();
  // A pending key makes the engine drop the text while the wave player stops sound on keys.
  Tecla('x');
  despachante->BackendSpeak("sol");
  EXPECT_THAT(Chamadas(), IsEmpty());
  // With StopOnKey off, the same pending key no longer stops the text from being sent.
  wave->StopOnKey = false;
  despachante->BackendSpeak("sol");
  EXPECT_THAT(Chamadas(), ElementsAre("TextData [sol] 4"));
}

TEST_F(DespachanteTest, EngineNoticesReachTheSinksWhenTheProgramPumps) {
  using namespace falsas;
  // The fake engine posts these notices, in this order, for each text it accepts.
  estado.avisosPorTexto = {kTextoComecou, kAudioComecou, kTextoAcabou};
  ASSERT_TRUE(despachante->BackendInit(1, 0, 0, 4, ""));
  despachante->BackendSpeak("sol");
  // Busy pumps first, so the notices posted by the engine count at once.
  EXPECT_FALSE(despachante->BackendBusy(1));  // started and done: no text left
  EXPECT_TRUE(despachante->BackendBusy(0));   // but the audio still plays
  plataforma::Mensagem fim;
  fim.codigo = plataforma::WM_VOZ_AVISO;
  // The audio end is posted by hand because the fake is not set to send it here.
  fim.wparam = kAudioAcabou;
  plataforma->janela().PostarMensagem(fim);
  EXPECT_FALSE(despachante->BackendBusy(0));
  EXPECT_THAT(Diario(), ElementsAre("voz-inicio 4 Modo1", "voz-texto sol", "voz-fim"));

  // A text accepted but not yet reported started is not counted.
  estado.avisosPorTexto = {};
  despachante->BackendSpeak("lua");
  // Busy(1) counts a text only after its start notice has arrived.
  EXPECT_FALSE(despachante->BackendBusy(1));
}

TEST_F(DespachanteTest, EnginePausesTwentyMsBeforeATextWhileOthersAreInProgress) {
  using namespace falsas;
  estado.avisosPorTexto = {kTextoComecou};
  ASSERT_TRUE(despachante->BackendInit(1, 0, 0, 4, ""));
  uint64_t t0 = Agora();
  despachante->BackendSpeak("um");
  // With nothing in progress, the first text goes out without a pause.
  EXPECT_EQ(Agora(), t0);
  ASSERT_TRUE(despachante->BackendBusy(1));
  despachante->BackendSpeak("dois");
  // A text already started makes the next one wait 20 ms.
  EXPECT_EQ(Agora() - t0, 20u);
}

TEST_F(DespachanteTest, EngineStopResetsAudioOnlyWhenItIsActive) {
  using namespace falsas;
  estado.avisosPorTexto = {kTextoComecou, kAudioComecou};
  ASSERT_TRUE(despachante->BackendInit(1, 0, 0, 4, ""));
  despachante->BackendSpeak("sol");
  ASSERT_TRUE(despachante->BackendBusy(0));
  Chamadas();
  uint64_t t0 = Agora();
  // Audio was reported started and never ended, so the stop resets it and waits 200 ms.
  despachante->BackendStop();
  EXPECT_EQ(Agora() - t0, 200u);
  EXPECT_THAT(Chamadas(), ElementsAre("AudioReset"));
  EXPECT_FALSE(despachante->BackendBusy(0));
  // The stop clears both counters.
  EXPECT_FALSE(despachante->BackendBusy(1));

  // Texts in progress without audio: the counters forget them, the engine is left alone.
  estado.avisosPorTexto = {kTextoComecou};
  despachante->BackendSpeak("lua");
  ASSERT_TRUE(despachante->BackendBusy(1));
  Chamadas();
  t0 = Agora();
  // With a text counted but no audio, the stop only clears the counters, with no engine call and
  // no wait.
  despachante->BackendStop();
  EXPECT_EQ(Agora(), t0);
  EXPECT_THAT(Chamadas(), IsEmpty());
  EXPECT_FALSE(despachante->BackendBusy(1));
}

TEST_F(DespachanteTest, EngineTextRefusedStopsAsIfAKeyWasPressed) {
  using namespace falsas;
  estado.avisosPorTexto = {kTextoComecou, kAudioComecou};
  ASSERT_TRUE(despachante->BackendInit(1, 0, 0, 4, ""));
  despachante->BackendSpeak("sol");
  ASSERT_TRUE(despachante->BackendBusy(0));
  // The fake refuses the next TextData.
  estado.falhaTextData = true;
  Chamadas();
  despachante->BackendSpeak("lua");
  // The refusal is handled like a keypress: the audio is reset right after the failed send.
  EXPECT_THAT(Chamadas(), ElementsAre("TextData [lua] 4", "AudioReset"));
  EXPECT_FALSE(despachante->BackendBusy(0));
}

// A back-end started again without its finish lets the first engine go
// whole: a notice of it still queued reaches no one.
TEST_F(DespachanteTest, AStartAfterAnEngineLeavesItsNoticesToNoOne) {
  using namespace falsas;
  estado.avisosPorTexto = {kTextoComecou, kAudioComecou};
  ASSERT_TRUE(despachante->BackendInit(1, 0, 0, 4, ""));
  despachante->BackendSpeak("sol");
  // There is no finish between the two starts, so the second start releases the first engine
  // itself.
  ASSERT_TRUE(despachante->BackendInit(1, 0, 0, 54, ""));
  EXPECT_THAT(Chamadas(), Contains("~Motor"));
  // The notices the first engine posted are left unread by the new back-end, which answers quiet.
  EXPECT_FALSE(despachante->BackendBusy(0));
}

TEST_F(DespachanteTest, EngineFinishUnregistersAndReleasesTheEngine) {
  ASSERT_TRUE(despachante->BackendInit(1, 0, 0, 4, ""));
  Chamadas();
  despachante->BackendFinish();
  // Unregistering comes before the engine is released.
  EXPECT_THAT(Chamadas(), ElementsAre("UnRegister 77", "~Motor"));
}

}  // namespace
