// System voices on the espeak-ng library: its voices, Brazilian Portuguese
// first, synthesized in its synchronous mode on a thread of our own and
// played through the audio-out layer's stream voice, so a key silences them
// as it silences the wave player, and headless they land in the timeline.
// Two interfaces over one synthesizer: the asynchronous voice (kind 54) and
// the engine with its notifications posted to the message queue (kind 4).
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "plataforma/texto1252.h"
#include "plataforma/vozes.h"

namespace plataforma {
namespace {

// espeak-ng hands samples back in pieces of this many milliseconds; the
// smaller they are, the sooner the first one plays.
constexpr int kMsPorPeca = 50;

std::string ParaUtf8(std::string_view texto1252) {
  std::string utf8;
  for (char c : texto1252) utf8 += Cp1252ParaUtf8(uint8_t(c));
  return utf8;
}

bool PortuguesDoBrasil(const espeak_VOICE& v) {
  // `languages` is a list of (priority byte, zero-terminated name), ending in a zero byte.
  for (const char* p = v.languages; p && *p; p += std::strlen(p + 1) + 2) {
    std::string lingua(p + 1);
    std::transform(lingua.begin(), lingua.end(), lingua.begin(), ::tolower);
    if (lingua == "pt-br") return true;
  }
  return false;
}

// The library is one per process: started once, on first use.
struct Biblioteca {
  int taxa = -1;
  std::vector<std::string> vozes;  // Brazilian Portuguese first, then espeak-ng's order

  static Biblioteca& Instancia();
};

int Receber(short* amostras, int n, espeak_EVENT* eventos);

Biblioteca& Biblioteca::Instancia() {
  static Biblioteca b = [] {
    Biblioteca r;
    r.taxa = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kMsPorPeca, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (r.taxa <= 0) return r;
    espeak_SetSynthCallback(&Receber);
    std::vector<std::string> outras;
    for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v)
      ((PortuguesDoBrasil(**v) ? r.vozes : outras)).push_back((*v)->name);
    r.vozes.insert(r.vozes.end(), outras.begin(), outras.end());
    return r;
  }();
  return b;
}

// Texts spoken one after the other on a thread of their own. Each piece of
// samples goes to the stream voice with a rising id. `avisar` is called when
// a text is accepted (on the caller's thread, so the notice is queued before
// the caller can ask), and on the thread when a text's first piece is
// written and when it is done (not when it was cancelled).
class Sintetizador {
 public:
  enum Aviso : uintptr_t { kTextoComecou = 1, kAudioComecou = 2, kTextoAcabou = 3 };
  using Avisar = std::function<void(Aviso, uint64_t geracao)>;

  Sintetizador(SaidaAudio& audio, Avisar avisar) : audio_(audio), avisar_(std::move(avisar)) {
    trabalhador_ = std::thread([this] { Trabalhar(); });
  }
  ~Sintetizador() {
    Cancelar();
    {
      std::lock_guard trava(mutex_);
      fim_ = true;
    }
    mudou_.notify_all();
    trabalhador_.join();
  }

  // Queues a text. The production mark is taken here, on the caller's
  // thread, so virtual time cannot pass before the thread has begun.
  void Falar(std::string texto1252) {
    audio_.ComecarProducao();
    {
      std::lock_guard trava(mutex_);
      if (avisar_) avisar_(kTextoComecou, geracao_);
      fila_.push_back(ParaUtf8(texto1252));
    }
    mudou_.notify_all();
  }

  // Drops every queued text, cuts the one being synthesized and silences the
  // stream; returns once the thread is idle.
  void Cancelar() {
    std::unique_lock trava(mutex_);
    ++geracao_;
    for (size_t i = 0; i < fila_.size(); ++i) audio_.TerminarProducao();
    fila_.clear();
    cancelado_ = ocupado_;
    mudou_.wait(trava, [this] { return !ocupado_; });
    cancelado_ = false;
    trava.unlock();
    audio_.ReiniciarFluxo();
  }

  bool Ocioso() {
    std::lock_guard trava(mutex_);
    return fila_.empty() && !ocupado_;
  }
  // Waits at most ms of real time for the thread to become idle.
  bool AguardarOcioso(uint32_t ms) {
    std::unique_lock trava(mutex_);
    return mudou_.wait_for(trava, std::chrono::milliseconds(ms), [this] { return fila_.empty() && !ocupado_; });
  }

  uint64_t Geracao() {
    std::lock_guard trava(mutex_);
    return geracao_;
  }
  uintptr_t UltimaPeca() const { return ultimaPeca_; }

  // From espeak-ng's callback, on the thread: 1 stops the synthesis.
  int Peca(const short* amostras, int n) {
    if (cancelado_) return 1;
    if (amostras && n > 0) {
      if (!audioAvisado_) {
        audioAvisado_ = true;
        if (avisar_) avisar_(kAudioComecou, geracaoAtual_);
      }
      uintptr_t id = ultimaPeca_ + 1;
      audio_.EscreverFluxo(reinterpret_cast<const uint8_t*>(amostras), size_t(n) * sizeof(short), id);
      ultimaPeca_ = id;
    }
    return 0;
  }

 private:
  void Trabalhar() {
    std::unique_lock trava(mutex_);
    for (;;) {
      mudou_.wait(trava, [this] { return fim_ || !fila_.empty(); });
      if (fila_.empty()) return;
      std::string texto = std::move(fila_.front());
      fila_.pop_front();
      ocupado_ = true;
      geracaoAtual_ = geracao_;
      trava.unlock();
      audioAvisado_ = false;
      espeak_Synth(texto.c_str(), texto.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, this);
      if (!cancelado_ && avisar_) avisar_(kTextoAcabou, geracaoAtual_);
      audio_.TerminarProducao();
      trava.lock();
      ocupado_ = false;
      mudou_.notify_all();
    }
  }

  SaidaAudio& audio_;
  Avisar avisar_;
  std::mutex mutex_;
  std::condition_variable mudou_;
  std::deque<std::string> fila_;
  bool ocupado_ = false, fim_ = false;
  std::atomic<bool> cancelado_ = false;
  uint64_t geracao_ = 0, geracaoAtual_ = 0;
  bool audioAvisado_ = false;
  std::atomic<uintptr_t> ultimaPeca_ = 0;
  std::thread trabalhador_;
};

int Receber(short* amostras, int n, espeak_EVENT* eventos) {
  return static_cast<Sintetizador*>(eventos->user_data)->Peca(amostras, n);
}

bool EscolherVoz(size_t indice) {
  const Biblioteca& b = Biblioteca::Instancia();
  return indice < b.vozes.size() && espeak_SetVoiceByName(b.vozes[indice].c_str()) == EE_OK;
}

// The asynchronous voice: speak-complete while nothing is queued,
// synthesized or still to be heard.
class VozEspeak : public VozSistema {
 public:
  VozEspeak(Plataforma& plataforma) : plataforma_(plataforma), sintetizador_(plataforma.audio(), {}) {}
  ~VozEspeak() override {
    sintetizador_.Cancelar();
    plataforma_.audio().FecharFluxo();
  }

  std::vector<std::string> GetVoices() override { return Biblioteca::Instancia().vozes; }
  bool SetVoice(size_t indice) override { return EscolherVoz(indice); }
  // Each step of 10 doubles or halves espeak-ng's default 175 words a minute.
  bool SetRate(int rate) override {
    if (rate < -10 || rate > 10) return false;
    return espeak_SetParameter(espeakRATE, int(std::lround(175 * std::pow(2.0, rate / 10.0))), 0) == EE_OK;
  }
  // Blanks alone would only queue silence behind a purge, and keep the
  // stream busy after a key; they are not synthesized.
  bool Speak(std::string_view texto, bool purge) override {
    if (purge) sintetizador_.Cancelar();
    if (std::any_of(texto.begin(), texto.end(), [](char c) { return uint8_t(c) > ' '; }))
      sintetizador_.Falar(std::string(texto));
    return true;
  }
  // Synthesis runs in real time; what is still to be heard plays on the
  // platform's clock, which headless is virtual.
  bool WaitSpeakComplete(uint32_t ms) override {
    if (!sintetizador_.AguardarOcioso(ms)) return false;
    if (!plataforma_.audio().FluxoTocando()) return true;
    plataforma_.relogio().Dormir(ms);
    return !plataforma_.audio().FluxoTocando();
  }

 private:
  Plataforma& plataforma_;
  Sintetizador sintetizador_;
};

// The engine: notifications travel as WM_VOZ_AVISO (wparam: the notice,
// lparam: the generation, which AudioReset advances so that notices of
// dropped texts are ignored); the end of the audio is the last piece's
// WM_FLUXO_FEITO once no text is left.
class MotorEspeak : public Motor {
 public:
  explicit MotorEspeak(Plataforma& plataforma)
      : plataforma_(plataforma), sintetizador_(plataforma.audio(), [this](Sintetizador::Aviso a, uint64_t g) {
          Mensagem m;
          m.codigo = WM_VOZ_AVISO;
          m.wparam = a;
          m.lparam = uintptr_t(g);
          plataforma_.janela().PostarMensagem(m);
        }) {}

  bool Register(std::shared_ptr<AvisosAudio> avisos, uint32_t& chave) override {
    avisosAudio_ = std::move(avisos);
    chave = 1;
    return true;
  }
  void UnRegister(uint32_t) override { avisosAudio_.reset(); }

  bool TextData(const char* dados, size_t tamanho, std::shared_ptr<AvisosTexto> avisos) override {
    if (tamanho == 0) return false;
    textos_.push_back(std::move(avisos));
    sintetizador_.Falar(std::string(dados, std::find(dados, dados + tamanho, '\0')));
    return true;
  }

  bool AudioReset() override {
    sintetizador_.Cancelar();
    textos_.clear();
    emCurso_.reset();
    TerminarAudio();
    return true;
  }

  bool SpeedSet(int velocidade) override { return espeak_SetParameter(espeakRATE, velocidade, 0) == EE_OK; }
  bool PitchSet(int16_t tom) override {
    return tom >= 0 && tom <= 100 && espeak_SetParameter(espeakPITCH, tom, 0) == EE_OK;
  }

  void Entregar(const Mensagem& m) override {
    if (m.codigo == WM_FLUXO_FEITO) {
      ultimaFeita_ = m.lparam;
      if (!emCurso_ && textos_.empty() && ultimaFeita_ >= sintetizador_.UltimaPeca()) TerminarAudio();
      return;
    }
    if (m.lparam != sintetizador_.Geracao()) return;
    switch (m.wparam) {
      case Sintetizador::kTextoComecou:
        if (textos_.empty()) return;
        emCurso_ = std::move(textos_.front());
        textos_.pop_front();
        if (emCurso_) emCurso_->TextDataStarted();
        break;
      case Sintetizador::kAudioComecou:
        if (!audioAtivo_ && avisosAudio_) avisosAudio_->AudioStart();
        audioAtivo_ = true;
        break;
      case Sintetizador::kTextoAcabou:
        if (emCurso_) emCurso_->TextDataDone();
        emCurso_.reset();
        if (textos_.empty() && ultimaFeita_ >= sintetizador_.UltimaPeca()) TerminarAudio();
        break;
    }
  }

 private:
  void TerminarAudio() {
    if (audioAtivo_ && avisosAudio_) avisosAudio_->AudioStop();
    audioAtivo_ = false;
  }

  Plataforma& plataforma_;
  std::shared_ptr<AvisosAudio> avisosAudio_;
  // Texts handed over and not yet started; the one being spoken.
  std::deque<std::shared_ptr<AvisosTexto>> textos_;
  std::shared_ptr<AvisosTexto> emCurso_;
  bool audioAtivo_ = false;
  uintptr_t ultimaFeita_ = 0;
  Sintetizador sintetizador_;
};

class EnumeradorEspeak : public EnumeradorMotores {
 public:
  explicit EnumeradorEspeak(Plataforma& plataforma) : plataforma_(plataforma) {}
  void Reset() override { proximo_ = 0; }
  int Next(ModoMotor& modo) override {
    const auto& vozes = Biblioteca::Instancia().vozes;
    if (proximo_ >= vozes.size()) return 0;
    modo = {vozes[proximo_], vozes[proximo_]};
    ++proximo_;
    return 1;
  }
  std::unique_ptr<Motor> Select(const std::string& id, DestinoAudio&) override {
    const auto& vozes = Biblioteca::Instancia().vozes;
    auto v = std::find(vozes.begin(), vozes.end(), id);
    if (v == vozes.end() || !EscolherVoz(size_t(v - vozes.begin()))) return nullptr;
    return std::make_unique<MotorEspeak>(plataforma_);
  }

 private:
  Plataforma& plataforma_;
  size_t proximo_ = 0;
};

// The audio destination is the stream voice, open while this lives.
class DestinoEspeak : public DestinoAudio {
 public:
  explicit DestinoEspeak(SaidaAudio& audio) : audio_(audio) {}
  ~DestinoEspeak() override { audio_.FecharFluxo(); }

 private:
  SaidaAudio& audio_;
};

class ServicoEspeak : public ServicoVozes {
 public:
  explicit ServicoEspeak(Plataforma& plataforma) : plataforma_(plataforma) {}

  std::unique_ptr<VozSistema> CriarVoz(std::string& porque) override {
    if (!Pronto(porque)) return nullptr;
    return std::make_unique<VozEspeak>(plataforma_);
  }
  std::unique_ptr<DestinoAudio> CriarDestinoAudio(std::string& porque) override {
    if (!Pronto(porque)) return nullptr;
    return std::make_unique<DestinoEspeak>(plataforma_.audio());
  }
  std::unique_ptr<EnumeradorMotores> CriarEnumerador(std::string& porque) override {
    if (!Pronto(porque)) return nullptr;
    return std::make_unique<EnumeradorEspeak>(plataforma_);
  }

 private:
  // The library started and the stream voice opens in its format.
  bool Pronto(std::string& porque) {
    const Biblioteca& b = Biblioteca::Instancia();
    if (b.taxa <= 0) {
      porque = "espeak-ng nao iniciou";
      return false;
    }
    if (int erro = plataforma_.audio().AbrirFluxo({uint32_t(b.taxa), 16, 1})) {
      porque = "sem saida de som (" + std::to_string(erro) + ")";
      return false;
    }
    return true;
  }

  Plataforma& plataforma_;
};

}  // namespace

std::unique_ptr<ServicoVozes> CriarServicoEspeak(Plataforma& plataforma) {
  return std::make_unique<ServicoEspeak>(plataforma);
}

}  // namespace plataforma
