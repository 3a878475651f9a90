// Fake system voices for the back-end tests: a voice, an engine-mode list
// and an engine whose behaviour the test sets, recording every call made to
// them in one list, and a window that records what is posted to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plataforma/vozes.h"

namespace falsas {

// What the fakes do and what was done to them, shared with the test.
struct Estado {
  // Each call is appended here as text in the order it happens, such as "SetVoice 1", "Purge
  // [texto]", "Wait 50" or "~Motor", so a test can compare the whole sequence. GetVoices, Reset
  // and Next add nothing here; calls to Next are counted in chamadasNext instead.
  std::vector<std::string> chamadas;

  // The asynchronous voice.
  bool semServicoDeVoz = false;
  std::vector<std::string> vozes{"Primeira", "Segunda"};
  // A refusing or failing fake still records the call before it answers false. A failed Speak also
  // leaves ocupadaAgora as it was.
  bool recusaVoz = false, recusaRate = false, falhaSpeak = false;
  // How many speak-complete waits answer "still speaking" after each Speak.
  int ocupadaPor = 0;
  // How many "still speaking" answers are left. For example, with ocupadaPor 2 a Speak is followed
  // by Wait false, Wait false, then Wait true.
  int ocupadaAgora = 0;
  // Set while speaking: the voice gives up, quiet from then on, with this reason.
  std::string desistiu;
  // The voice reads its list in the background, as the speech service's does.
  bool listaEmSegundoPlano = false;

  // The engine.
  bool semDestino = false, semEnumerador = false, falhaNext = false, falhaSelect = false;
  bool falhaRegister = false, falhaTextData = false;
  std::vector<std::string> modos{"Modo1", "Modo2"};
  // Counts every Next, including the ones that fail and the one that reports the end of the list.
  int chamadasNext = 0;
  // Notices the engine posts for each text, as WM_VOZ_AVISO wparam values.
  std::vector<uintptr_t> avisosPorTexto;

  // TextData posts through this pointer once for each entry of avisosPorTexto, so it has to point
  // at a window whenever that list is not empty.
  plataforma::Janela* janela = nullptr;
};

// wparam of the fake engine's notices.
enum Aviso : uintptr_t { kTextoComecou = 1, kAudioComecou = 2, kTextoAcabou = 3, kAudioAcabou = 4 };

// Takes the state by reference, so the Estado has to outlive the voice.
class VozFalsa : public plataforma::VozSistema {
 public:
  explicit VozFalsa(Estado& e) : e_(e) {}
  std::vector<std::string> GetVoices() override { return e_.vozes; }
  bool ListaEmSegundoPlano() const override { return e_.listaEmSegundoPlano; }
  bool SetVoice(size_t i) override {
    e_.chamadas.push_back("SetVoice " + std::to_string(i));
    return !e_.recusaVoz;
  }
  bool SetRate(int r) override {
    e_.chamadas.push_back("SetRate " + std::to_string(r));
    return !e_.recusaRate;
  }
  bool Speak(std::string_view texto, bool purge) override {
    e_.chamadas.push_back(std::string(purge ? "Purge" : "Speak") + " [" + std::string(texto) + "]");
    if (e_.falhaSpeak) return false;
    // A purge makes the voice idle at once. A plain Speak restarts the countdown from ocupadaPor.
    e_.ocupadaAgora = purge ? 0 : e_.ocupadaPor;
    return true;
  }
  bool WaitSpeakComplete(uint32_t ms) override {
    e_.chamadas.push_back("Wait " + std::to_string(ms));
    // Once the voice has given up, every wait returns at once, so the caller goes on to ask Falha
    // for the reason.
    if (e_.ocupadaAgora == 0 || !e_.desistiu.empty()) return true;
    --e_.ocupadaAgora;
    return false;
  }
  // An empty reason means the voice has not given up.
  std::string Falha() override { return e_.desistiu; }

 private:
  Estado& e_;
};

class MotorFalso : public plataforma::Motor {
 public:
  explicit MotorFalso(Estado& e) : e_(e) {}
  // Recording the destruction lets a test check when the engine is released relative to
  // UnRegister.
  ~MotorFalso() override { e_.chamadas.push_back("~Motor"); }
  bool Register(std::shared_ptr<plataforma::AvisosAudio> a, uint32_t& chave) override {
    e_.chamadas.push_back("Register");
    if (e_.falhaRegister) return false;
    audio_ = std::move(a);
    // The key is always 77, and UnRegister records the key it receives, so a test can see the same
    // key come back.
    chave = 77;
    return true;
  }
  void UnRegister(uint32_t chave) override {
    e_.chamadas.push_back("UnRegister " + std::to_string(chave));
    audio_.reset();
  }
  bool TextData(const char* dados, size_t tamanho, std::shared_ptr<plataforma::AvisosTexto> a) override {
    // Records the text without its last byte, then the size. "sem zero" is added when that last
    // byte is not NUL. For example, "oi" passed with its terminator gives "TextData [oi] 3".
    // tamanho has to be at least 1.
    e_.chamadas.push_back("TextData [" + std::string(dados, tamanho - 1) + "] " + std::to_string(tamanho) +
                          (dados[tamanho - 1] == '\0' ? "" : " sem zero"));
    if (e_.falhaTextData) return false;
    texto_ = std::move(a);
    // The notices are posted in list order, all during this call. They reach the sinks only later,
    // when the window's messages are handed to Entregar.
    for (uintptr_t aviso : e_.avisosPorTexto) {
      plataforma::Mensagem m;
      m.codigo = plataforma::WM_VOZ_AVISO;
      m.wparam = aviso;
      e_.janela->PostarMensagem(m);
    }
    return true;
  }
  bool AudioReset() override {
    e_.chamadas.push_back("AudioReset");
    return true;
  }
  bool SpeedSet(int v) override {
    e_.chamadas.push_back("SpeedSet " + std::to_string(v));
    return true;
  }
  bool PitchSet(int16_t t) override {
    e_.chamadas.push_back("PitchSet " + std::to_string(t));
    return true;
  }
  // Sends each notice to the sink that Register or TextData stored. Other message codes and
  // unknown wparam values are ignored.
  void Entregar(const plataforma::Mensagem& m) override {
    if (m.codigo != plataforma::WM_VOZ_AVISO) return;
    switch (m.wparam) {
      case kTextoComecou: texto_->TextDataStarted(); break;
      case kTextoAcabou: texto_->TextDataDone(); break;
      case kAudioComecou: audio_->AudioStart(); break;
      case kAudioAcabou: audio_->AudioStop(); break;
    }
  }

 private:
  Estado& e_;
  std::shared_ptr<plataforma::AvisosAudio> audio_;
  std::shared_ptr<plataforma::AvisosTexto> texto_;
};

class EnumeradorFalso : public plataforma::EnumeradorMotores {
 public:
  explicit EnumeradorFalso(Estado& e) : e_(e) {}
  void Reset() override { proximo_ = 0; }
  // Returns -1 on failure, 0 past the last mode and 1 with modo filled. modo is left untouched in
  // the first two cases. Each mode's id is "id-" followed by its name.
  int Next(plataforma::ModoMotor& modo) override {
    ++e_.chamadasNext;
    if (e_.falhaNext) return -1;
    if (proximo_ >= e_.modos.size()) return 0;
    modo = {"id-" + e_.modos[proximo_], e_.modos[proximo_]};
    ++proximo_;
    return 1;
  }
  // The destination is ignored. Each successful Select builds a new engine over the same shared
  // state.
  std::unique_ptr<plataforma::Motor> Select(const std::string& id, plataforma::DestinoAudio&) override {
    e_.chamadas.push_back("Select " + id);
    if (e_.falhaSelect) return nullptr;
    return std::make_unique<MotorFalso>(e_);
  }

 private:
  Estado& e_;
  size_t proximo_ = 0;
};

class ServicoFalso : public plataforma::ServicoVozes {
 public:
  explicit ServicoFalso(Estado& e) : e_(e) {}
  // Each factory fills porque and returns null only when its own flag is set.
  std::unique_ptr<plataforma::VozSistema> CriarVoz(std::string& porque) override {
    if (e_.semServicoDeVoz) {
      porque = "sem voz falsa";
      return nullptr;
    }
    return std::make_unique<VozFalsa>(e_);
  }
  std::unique_ptr<plataforma::DestinoAudio> CriarDestinoAudio(std::string& porque) override {
    if (e_.semDestino) {
      porque = "sem destino falso";
      return nullptr;
    }
    return std::make_unique<plataforma::DestinoAudio>();
  }
  std::unique_ptr<plataforma::EnumeradorMotores> CriarEnumerador(std::string& porque) override {
    if (e_.semEnumerador) {
      porque = "sem enumerador falso";
      return nullptr;
    }
    return std::make_unique<EnumeradorFalso>(e_);
  }

 private:
  Estado& e_;
};

// The headless platform with its window's posts recorded.
class JanelaEspia : public plataforma::Janela {
 public:
  // Forwards every call to the wrapped window. Only posting is also recorded.
  explicit JanelaEspia(plataforma::Janela& j) : j_(j) {}
  void AreaDeTrabalho(int& l, int& a) override { j_.AreaDeTrabalho(l, a); }
  plataforma::Metricas Criar(const plataforma::PedidoJanela& p) override { return j_.Criar(p); }
  void Destruir() override { j_.Destruir(); }
  bool Criada() const override { return j_.Criada(); }
  void DefinirTitulo(std::string_view t) override { j_.DefinirTitulo(t); }
  bool Ativa() const override { return j_.Ativa(); }
  bool LongeDoRodape(int m) const override { return j_.LongeDoRodape(m); }
  void DesenharTexto(int x, int y, const uint8_t* b, int n, plataforma::Cor f, plataforma::Cor u) override {
    j_.DesenharTexto(x, y, b, n, f, u);
  }
  void RolarParaCima(int x, int y, int l, int a, int dy, plataforma::Cor f) override { j_.RolarParaCima(x, y, l, a, dy, f); }
  void MostrarCaret(int x, int y, int l, int a) override { j_.MostrarCaret(x, y, l, a); }
  void EsconderCaret() override { j_.EsconderCaret(); }
  bool BuscarMensagem(plataforma::Mensagem& m) override { return j_.BuscarMensagem(m); }
  void EsperarMensagem(bool t) override { j_.EsperarMensagem(t); }
  void PostarMensagem(const plataforma::Mensagem& m) override {
    // The code is recorded before the post is forwarded, so postadas keeps the order in which
    // posts were made.
    postadas.push_back(m.codigo);
    j_.PostarMensagem(m);
  }
  std::vector<uint32_t> postadas;

 private:
  plataforma::Janela& j_;
};

class PlataformaEspia : public plataforma::Plataforma {
 public:
  // real_ is declared before janela_, so it is initialized first and janela_ can wrap the real
  // platform's window.
  explicit PlataformaEspia(std::unique_ptr<plataforma::Plataforma> real) : real_(std::move(real)), janela_(real_->janela()) {}
  JanelaEspia& janela() override { return janela_; }
  plataforma::Relogio& relogio() override { return real_->relogio(); }
  plataforma::SaidaAudio& audio() override { return real_->audio(); }
  const char* nome() const override { return "espia"; }
  std::vector<std::string> mensagens;  // the message boxes asked for

 protected:
  // The text is kept instead of being shown, so a test can read which message boxes were
  // requested.
  void CaixaDeMensagem(std::string_view texto) override { mensagens.emplace_back(texto); }

 private:
  std::unique_ptr<plataforma::Plataforma> real_;
  JanelaEspia janela_;
};

}  // namespace falsas
