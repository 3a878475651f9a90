// The speech service for real: each test starts its own speech-dispatcher
// with a configuration of its own (the espeak-ng module, audio to libao's
// null driver, so no sound card is needed) on a private socket, and stops
// it afterwards. Skips itself where speech-dispatcher is not installed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "apoio.h"
#include "plataforma/vozes.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool NoCaminho(const std::string& programa) {
  return std::system(("command -v " + programa + " >/dev/null 2>&1").c_str()) == 0;
}

// The processes whose command line mentions `trecho`.
std::vector<pid_t> Processos(const std::string& trecho) {
  std::vector<pid_t> r;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string nome = e.path().filename();
    if (nome.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string linha = apoio::LerArquivo(e.path() / "cmdline");
    std::replace(linha.begin(), linha.end(), '\0', ' ');
    if (linha.find(trecho) != std::string::npos) r.push_back(pid_t(std::stoi(nome)));
  }
  return r;
}

class ServicoDeFala : public testing::Test {
 protected:
  void SetUp() override {
    if (!NoCaminho("speech-dispatcher"))
      GTEST_SKIP() << "speech-dispatcher nao esta instalado: apt-get install speech-dispatcher "
                      "speech-dispatcher-espeak-ng";
    apoio::EscreverArquivo(dir / "conf/speechd.conf",
                           "AudioOutputMethod \"" + SaidaDeAudio() + "\"\n"
                           "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                           "DefaultModule espeak-ng\n");
    apoio::EscreverArquivo(dir / "conf/modules/espeak-ng.conf", "");
    apoio::EscreverArquivo(dir / "casa/.libao", "default_driver=null\n");
    std::vector<std::string> ambiente{"HOME=" + (dir / "casa").string(), "XDG_RUNTIME_DIR=" + dir.caminho().string(),
                                      "XDG_CONFIG_HOME=" + (dir / "casa").string(), "PATH=/usr/bin:/bin"};
    std::vector<std::string> argumentos{"speech-dispatcher", "-s", "-c", "unix_socket", "-S", Soquete(), "-C",
                                        (dir / "conf").string(), "-L", dir.caminho().string(), "-t", "0", "-l", "1"};
    std::vector<char*> a, e;
    for (auto& s : argumentos) a.push_back(s.data());
    for (auto& s : ambiente) e.push_back(s.data());
    a.push_back(nullptr);
    e.push_back(nullptr);
    // Its own output goes to a file of the test, not into the test's report.
    posix_spawn_file_actions_t saidas;
    posix_spawn_file_actions_init(&saidas);
    const std::string registro = (dir / "servico.txt").string();
    posix_spawn_file_actions_addopen(&saidas, 1, registro.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&saidas, 1, 2);
    int erro = posix_spawnp(&servico_, "speech-dispatcher", &saidas, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&saidas);
    ASSERT_EQ(erro, 0);
    for (int i = 0; i < 500 && !fs::exists(Soquete()); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(fs::exists(Soquete())) << "o servico nao abriu o soquete";
  }

  // The service's audio output: libao with its null driver plays anything.
  virtual std::string SaidaDeAudio() const { return "libao"; }

  void TearDown() override {
    if (servico_ <= 0) return;
    kill(servico_, SIGCONT);
    kill(servico_, SIGTERM);
    // A service whose audio never opened may not end on SIGTERM.
    int estado = 0;
    for (int i = 0; i < 300 && waitpid(servico_, &estado, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
    if (waitpid(servico_, &estado, WNOHANG) == 0) {
      kill(servico_, SIGKILL);
      waitpid(servico_, &estado, 0);
    }
    // The service closes its module; nothing of this test's is left running.
    for (int i = 0; i < 200 && !Processos(dir.caminho().string()).empty(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_THAT(Processos(dir.caminho().string()), testing::IsEmpty());
  }

  std::string Soquete() const { return (dir / "fala.sock").string(); }

  // Polls speak-complete as the busy test does, 20 ms at a time.
  static bool Termina(plataforma::VozSistema& voz, std::chrono::seconds prazo) {
    for (auto fim = std::chrono::steady_clock::now() + prazo; std::chrono::steady_clock::now() < fim;)
      if (voz.WaitSpeakComplete(20)) return true;
    return false;
  }

  apoio::DiretorioTemporario dir;
  apoio::Variavel endereco{"SPEECHD_ADDRESS", "unix_socket:" + (dir / "fala.sock").string()};
  pid_t servico_ = 0;
};

TEST_F(ServicoDeFala, ListsVoicesSpeaksAWordToItsEndAndStopsASentence) {
  std::unique_ptr<plataforma::ServicoVozes> servico = plataforma::CriarServicoSpeechd();
  std::string porque;
  std::unique_ptr<plataforma::VozSistema> voz = servico->CriarVoz(porque);
  ASSERT_NE(voz, nullptr) << porque;
  std::vector<std::string> vozes = voz->GetVoices();
  ASSERT_FALSE(vozes.empty());
  // espeak-ng has a Brazilian Portuguese voice, and it comes first.
  EXPECT_THAT(vozes.front(), testing::HasSubstr("Brazil"));
  ASSERT_TRUE(voz->SetVoice(0));
  EXPECT_TRUE(voz->SetRate(3));
  EXPECT_FALSE(voz->SetRate(11));
  // A Brazilian player's choice first: Brazilian Portuguese, then the other
  // Portuguese voices, then every other language.
  auto portugues = [&](size_t de, const std::string& pais) {
    size_t i = de;
    while (i < vozes.size() && vozes[i].find("Portuguese (" + pais) != std::string::npos) ++i;
    return i;
  };
  const size_t brasil = portugues(0, "Brazil"), portugal = portugues(brasil, "Portugal");
  EXPECT_GT(brasil, 0u);
  EXPECT_GT(portugal, brasil);
  EXPECT_THAT(std::vector<std::string>(vozes.begin() + long(portugal), vozes.end()),
              testing::Each(testing::Not(testing::HasSubstr("Portug"))));

  ASSERT_TRUE(voz->Speak("sol", false));
  EXPECT_TRUE(Termina(*voz, 10s)) << "o fim da fala nao foi informado";

  ASSERT_TRUE(voz->Speak(std::string(40, 'x') + " uma frase bem comprida, que leva muitos segundos para ser dita " +
                             "por inteiro, mesmo depressa, e que a tecla corta.", false));
  EXPECT_TRUE(voz->Speak(" ", true));
  EXPECT_TRUE(Termina(*voz, 5s)) << "o cancelamento nao foi informado";
}

TEST_F(ServicoDeFala, WithoutTheServiceTheVoiceDoesNotStartAndSaysWhy) {
  apoio::Variavel outro{"SPEECHD_ADDRESS", "unix_socket:" + (dir / "nenhum.sock").string()};
  // Started on demand it would be the user's own service; here the address names none.
  std::string porque;
  EXPECT_EQ(plataforma::CriarServicoSpeechd()->CriarVoz(porque), nullptr);
  EXPECT_THAT(porque, testing::StartsWith("speech-dispatcher: "));
}

// A service that stops answering (here frozen) holds no call past its bound:
// the voice gives up, says why, and goes away.
TEST_F(ServicoDeFala, AFrozenServiceHoldsNoCallPastItsBound) {
  std::string porque;
  std::unique_ptr<plataforma::VozSistema> voz = plataforma::CriarServicoSpeechd()->CriarVoz(porque);
  ASSERT_NE(voz, nullptr) << porque;
  ASSERT_FALSE(voz->GetVoices().empty());
  ASSERT_TRUE(voz->SetVoice(0));
  kill(servico_, SIGSTOP);
  struct Resultado {
    std::mutex m;
    std::condition_variable feito;
    bool fim = false, falou = true, completa = false;
    std::string falha;
  };
  auto r = std::make_shared<Resultado>();
  // On a thread of the test's, so that a call that never returns fails the
  // test instead of hanging it.
  std::thread([r, v = voz.release()] {
    std::unique_ptr<plataforma::VozSistema> voz(v);
    bool falou = voz->Speak("sol", false);
    bool completa = voz->WaitSpeakComplete(20);
    std::string falha = voz->Falha();
    voz.reset();
    std::lock_guard trava(r->m);
    r->falou = falou, r->completa = completa, r->falha = falha, r->fim = true;
    r->feito.notify_all();
  }).detach();
  std::unique_lock trava(r->m);
  ASSERT_TRUE(r->feito.wait_for(trava, 20s, [&] { return r->fim; })) << "uma chamada ao servico nao voltou";
  EXPECT_FALSE(r->falou);
  EXPECT_TRUE(r->completa);
  EXPECT_EQ(r->falha, "speech-dispatcher nao respondeu em 2 s");
}

#ifdef MIRTALAN_BINARIO
namespace {
void ConfigurarJogo(const apoio::DiretorioTemporario& dir) {
  apoio::EscreverArquivo(dir / "mirtalan.pal", "SOL\nSOL\n");
  apoio::EscreverArquivo(dir / "TALVEN.INI", "[MIRTALAN]\nDIRMIRTALAN=" MIRTALAN_DADOS "/jogo\nARQPALAVRAS=" +
                                                 (dir / "mirtalan.pal").string() +
                                                 "\n[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=5\nVOZ=1\n" +
                                                 apoio::LerArquivo(MIRTALAN_DADOS "/TALVEN.INI"));
}

// The events from the word handed to the service on.
std::vector<std::string> DepoisDaPalavra(const apoio::Partida& p) {
  std::vector<std::string> e = p.Eventos();
  auto texto = std::find(e.begin(), e.end(), "voz-texto SOL");
  return {texto, e.end()};
}
}  // namespace

// A whole game with kind 5: the word at the end goes to the service and its
// end is waited for before the next recording.
TEST_F(ServicoDeFala, GameSpeaksTheWordThroughTheService) {
  ConfigurarJogo(dir);
  apoio::Partida p = apoio::Jogar(dir, "sol");
  EXPECT_EQ(p.codigo, 0);
  std::vector<std::string> e;
  for (const std::string& ev : p.Eventos())
    if (ev.rfind("voz-", 0) == 0) e.push_back(ev);
  ASSERT_GE(e.size(), 3u);
  EXPECT_THAT(e[0], testing::StartsWith("voz-inicio 5 "));
  EXPECT_THAT(e, testing::Contains("voz-texto SOL"));
  EXPECT_EQ(e.back(), "voz-fim");
}

// A service whose audio output cannot open (OSS, and no such device here)
// accepts text, begins it and never ends it.
class ServicoSemSom : public ServicoDeFala {
 protected:
  std::string SaidaDeAudio() const override { return "oss"; }
};

// The word is given up within its bound, the reason logged, and the diphone
// voice says it; the game goes on to its end.
TEST_F(ServicoSemSom, TheDiphoneVoiceSaysTheWordTheServiceCannotPlay) {
  ASSERT_FALSE(fs::exists("/dev/dsp")) << "esta maquina tem OSS: o servico tocaria";
  ConfigurarJogo(dir);
  apoio::Partida p = apoio::Jogar(dir, "sol");
  EXPECT_EQ(p.codigo, 0);
  std::vector<std::string> e = DepoisDaPalavra(p);
  // The next request waits for the word: the give-up, then the diphone voice.
  auto falha = std::find(e.begin(), e.end(), "voz-falha 5 o texto nao terminou em 3 s");
  ASSERT_NE(falha, e.end()) << testing::PrintToString(e);
  ASSERT_NE(falha + 1, e.end());
  EXPECT_THAT(falha[1], testing::StartsWith("som imagem "));
  EXPECT_THAT(e, testing::Not(testing::Contains("voz-fim")));
}

// The service dies while the game waits for the word's end: the diphone
// voice says it at once.
TEST_F(ServicoSemSom, AServiceThatDiesMidGameLeavesTheWordToTheDiphoneVoice) {
  ConfigurarJogo(dir);
  std::thread morte([this] {
    // The word waits for the voice list, a fraction of a second; a machine
    // so loaded that the list is still coming sees it cut off instead.
    if (apoio::EsperarNoDiario(dir / "diario", "voz-texto", 1, 30s)) {
      std::this_thread::sleep_for(1s);
      kill(servico_, SIGKILL);
    }
  });
  apoio::Partida p = apoio::Jogar(dir, "sol");
  morte.join();
  EXPECT_EQ(p.codigo, 0);
  std::vector<std::string> e = DepoisDaPalavra(p);
  // The next request waits for the word: the give-up, then the diphone voice.
  auto falha = std::find_if(e.begin(), e.end(), [](const std::string& ev) {
    return ev == "voz-falha 5 speech-dispatcher terminou" ||
           ev == "voz-falha 5 speech-dispatcher: lista de vozes interrompida";
  });
  ASSERT_NE(falha, e.end()) << testing::PrintToString(e);
  ASSERT_NE(falha + 1, e.end());
  EXPECT_THAT(falha[1], testing::StartsWith("som imagem "));
}
#endif

}  // namespace
