// System voices of the speech service, speech-dispatcher, through libspeechd:
// its synthesis voices, Brazilian Portuguese first; the service plays on its
// own, and speak-complete follows its end and cancel events. Whatever the
// game does not set (output module, volume, punctuation) stays as the
// player configured the service.
#include <libspeechd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>

#include "plataforma/texto1252.h"
#include "plataforma/vozes.h"

namespace plataforma {
namespace {

bool PortuguesDoBrasil(const SPDVoice& v) {
  std::string lingua = v.language ? v.language : "";
  std::transform(lingua.begin(), lingua.end(), lingua.begin(), [](char c) { return c == '_' ? '-' : ::tolower(c); });
  return lingua == "pt-br";
}

class VozSpeechd;
// libspeechd's callbacks carry no user data; there is one voice at a time.
VozSpeechd* ativa = nullptr;
std::mutex mutexAtiva;

class VozSpeechd : public VozSistema {
 public:
  explicit VozSpeechd(SPDConnection* conexao) : conexao_(conexao) {
    std::lock_guard trava(mutexAtiva);
    ativa = this;
    conexao_->callback_end = &Acabou;
    conexao_->callback_cancel = &Acabou;
    spd_set_notification_on(conexao_, SPD_END);
    spd_set_notification_on(conexao_, SPD_CANCEL);
  }
  ~VozSpeechd() override {
    spd_close(conexao_);
    std::lock_guard trava(mutexAtiva);
    ativa = nullptr;
  }

  std::vector<std::string> GetVoices() override {
    std::vector<std::string> brasil, outras;
    SPDVoice** lista = spd_list_synthesis_voices(conexao_);
    for (SPDVoice** v = lista; v && *v; ++v)
      if ((*v)->name) (PortuguesDoBrasil(**v) ? brasil : outras).push_back((*v)->name);
    free_spd_voices(lista);
    brasil.insert(brasil.end(), outras.begin(), outras.end());
    vozes_ = brasil;
    return brasil;
  }

  bool SetVoice(size_t indice) override {
    return indice < vozes_.size() && spd_set_synthesis_voice(conexao_, vozes_[indice].c_str()) == 0;
  }

  // The service counts -100 to 100.
  bool SetRate(int rate) override {
    return rate >= -10 && rate <= 10 && spd_set_voice_rate(conexao_, rate * 10) == 0;
  }

  bool Speak(std::string_view texto, bool purge) override {
    if (purge) Cancelar();
    // The service may say nothing at all of blanks, and never end them.
    if (std::none_of(texto.begin(), texto.end(), [](char c) { return uint8_t(c) > ' '; })) return true;
    std::string utf8;
    for (char c : texto) utf8 += Cp1252ParaUtf8(uint8_t(c));
    int id = spd_say(conexao_, SPD_TEXT, utf8.c_str());
    if (id < 0) return false;
    std::lock_guard trava(mutex_);
    // Its end may have been reported before spd_say returned.
    if (!acabadas_.erase(size_t(id))) pendentes_.insert(size_t(id));
    return true;
  }

  bool WaitSpeakComplete(uint32_t ms) override {
    std::unique_lock trava(mutex_);
    return fim_.wait_for(trava, std::chrono::milliseconds(ms), [this] { return pendentes_.empty(); });
  }

 private:
  // The cancel of this connection: what it had queued is forgotten, and the
  // events still to come for it are dropped.
  void Cancelar() {
    spd_cancel(conexao_);
    std::lock_guard trava(mutex_);
    canceladas_.insert(pendentes_.begin(), pendentes_.end());
    pendentes_.clear();
  }

  // On libspeechd's thread.
  static void Acabou(size_t id, size_t, SPDNotificationType) {
    std::lock_guard trava(mutexAtiva);
    if (ativa) ativa->Marcar(id);
  }
  void Marcar(size_t id) {
    std::lock_guard trava(mutex_);
    if (canceladas_.erase(id)) return;
    if (!pendentes_.erase(id)) acabadas_.insert(id);
    if (pendentes_.empty()) fim_.notify_all();
  }

  SPDConnection* conexao_;
  std::vector<std::string> vozes_;
  std::mutex mutex_;
  std::condition_variable fim_;
  std::set<size_t> pendentes_, acabadas_, canceladas_;
};

class ServicoSpeechd : public ServicoVozes {
 public:
  std::unique_ptr<VozSistema> CriarVoz(std::string& porque) override {
    char* erro = nullptr;
    // SPEECHD_ADDRESS, when set, names the service; otherwise the user's,
    // started on demand.
    SPDConnectionAddress* endereco = spd_get_default_address(&erro);
    std::free(erro);
    erro = nullptr;
    SPDConnection* conexao = spd_open2("mirtalan", "fala", nullptr, SPD_MODE_THREADED, endereco, 1, &erro);
    if (endereco) SPDConnectionAddress__free(endereco);
    if (!conexao) {
      porque = "speech-dispatcher: " + std::string(erro ? erro : "sem conexao");
      std::replace(porque.begin(), porque.end(), '\n', ' ');
      std::free(erro);
      return nullptr;
    }
    std::free(erro);
    return std::make_unique<VozSpeechd>(conexao);
  }
  std::unique_ptr<DestinoAudio> CriarDestinoAudio(std::string& porque) override {
    porque = "speech-dispatcher nao oferece motores";
    return nullptr;
  }
  std::unique_ptr<EnumeradorMotores> CriarEnumerador(std::string& porque) override {
    porque = "speech-dispatcher nao oferece motores";
    return nullptr;
  }
};

}  // namespace

std::unique_ptr<ServicoVozes> CriarServicoSpeechd() { return std::make_unique<ServicoSpeechd>(); }

}  // namespace plataforma
