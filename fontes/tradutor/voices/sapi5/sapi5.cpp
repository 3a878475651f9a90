// The back-end of kinds 5 and 54 over the system voice layer.
#include "tradutor/voices/sapi5/sapi5.h"

#include <vector>

#include "console/console.h"

namespace voices {

bool Sapi5::Falhar(std::string porque) {
  porque_ = std::move(porque);
  voz_.reset();
  return false;
}

std::unique_ptr<Backend> CriarSapi5(Ambiente& ambiente, std::string&) {
  return std::make_unique<Sapi5>(ambiente.console, std::move(ambiente.servico));
}

std::vector<std::string> Sapi5::Vozes(plataforma::ServicoVozes& servico, std::string& porque) {
  const std::unique_ptr<plataforma::VozSistema> voz = servico.CriarVoz(porque);
  return voz ? voz->GetVoices() : std::vector<std::string>{};
}

bool Sapi5::Sapi5Start(int n, int rate, std::string_view) {
  voz_ = servico_->CriarVoz(porque_);
  if (!voz_) return false;
  n_ = n;
  rate_ = rate;
  escolhida_ = false;
  naoEscolhida_.clear();
  // A list still being read (thousands of a service's voices) does not
  // delay the game's start: the voice is chosen before its first text.
  if (voz_->ListaEmSegundoPlano()) {
    nome_ = "VOZ=" + std::to_string(n);
    return true;
  }
  if (!Escolher()) return Falhar(porque_);
  return true;
}

bool Sapi5::Escolher() {
  escolhida_ = true;
  std::vector<std::string> vozes = voz_->GetVoices();
  if (vozes.empty()) {
    porque_ = voz_->Falha().empty() ? "nenhuma voz instalada" : voz_->Falha();
    return false;
  }
  if (n_ < 1 || size_t(n_) > vozes.size()) {
    n_ = 1;
    rate_ = 0;
  }
  nome_ = vozes[size_t(n_ - 1)];
  if (!voz_->SetVoice(size_t(n_ - 1))) {
    porque_ = "a voz " + nome_ + " foi recusada";
    return false;
  }
  voz_->SetRate(rate_);  // a refused rate leaves the voice's own
  return true;
}

void Sapi5::Sapi5Speak(std::string_view texto) {
  // A voice that cannot be chosen says nothing: Falha tells why.
  if (!escolhida_ && !Escolher()) {
    naoEscolhida_ = porque_;
    return;
  }
  // A voice that gave up says so at the next busy test; only a refusal beeps.
  if (!voz_->Speak(texto.empty() ? " " : texto, false) && voz_->Falha().empty()) console_.plataforma().audio().Bipe();
}

std::string Sapi5::Falha() const {
  if (!naoEscolhida_.empty()) return naoEscolhida_;
  return voz_ ? voz_->Falha() : "";
}

bool Sapi5::Sapi5Busy() {
  bool ocupada = !voz_->WaitSpeakComplete(20);
  if (ocupada) console_.PostMessage(plataforma::WM_ACORDAR_VOZ);
  return ocupada;
}

void Sapi5::Sapi5Stop() {
  voz_->Speak(" ", true);
  console_.PauseMs(50);
}

void Sapi5::Sapi5Finish() {
  while (Sapi5Busy()) console_.PauseMs(300);
  voz_.reset();
}

}  // namespace voices
