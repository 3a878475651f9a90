// The back-end of kinds 5 and 54 over the system voice layer.
#include "tradutor/voices/sapi5.h"

#include <vector>

#include "console/console.h"

namespace voices {

namespace {
// Wakes a loop of the front end that sleeps in WaitMessage, so it polls again.
constexpr uint32_t kAcordarVoz = 2980;
}  // namespace

bool Sapi5::Falhar(std::string porque) {
  porque_ = std::move(porque);
  voz_.reset();
  return false;
}

bool Sapi5::Sapi5Start(plataforma::ServicoVozes& servico, int n, int rate, std::string_view) {
  voz_ = servico.CriarVoz(porque_);
  if (!voz_) return false;
  std::vector<std::string> vozes = voz_->GetVoices();
  if (vozes.empty()) return Falhar(voz_->Falha().empty() ? "nenhuma voz instalada" : voz_->Falha());
  if (n < 1 || size_t(n) > vozes.size()) {
    n = 1;
    rate = 0;
  }
  if (!voz_->SetVoice(size_t(n - 1))) return Falhar("a voz " + vozes[size_t(n - 1)] + " foi recusada");
  voz_->SetRate(rate);  // a refused rate leaves the voice's own
  nome_ = vozes[size_t(n - 1)];
  return true;
}

void Sapi5::Sapi5Speak(std::string_view texto) {
  // A voice that gave up says so at the next busy test; only a refusal beeps.
  if (!voz_->Speak(texto.empty() ? " " : texto, false) && voz_->Falha().empty()) console_.plataforma().audio().Bipe();
}

bool Sapi5::Sapi5Busy() {
  bool ocupada = !voz_->WaitSpeakComplete(20);
  if (ocupada) console_.PostMessage(kAcordarVoz);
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
