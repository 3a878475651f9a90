// The back-end of kinds 5 and 54: a system voice that speaks on threads of
// its own, chosen by number among the installed voices, observed only
// through its speak-complete state.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "plataforma/vozes.h"

namespace console {
class Console;
}

namespace voices {

class Sapi5 {
 public:
  explicit Sapi5(console::Console& console) : console_(console) {}

  // Voice number n counts from 1; any other number takes voice 1 at rate 0.
  bool Sapi5Start(plataforma::ServicoVozes& servico, int n, int rate, std::string_view arquivoSaida);
  void Sapi5Speak(std::string_view texto);
  bool Sapi5Busy();
  void Sapi5Stop();
  void Sapi5Finish();

  // The chosen voice's name, or why the start-up failed.
  const std::string& NomeDaVoz() const { return nome_; }
  const std::string& Porque() const { return porque_; }
  // Why the voice gave up speaking (see VozSistema::Falha) or could not be
  // chosen before the first text; empty while it speaks.
  std::string Sapi5Falha() const;

 private:
  bool Falhar(std::string porque);
  // Voice n_ at rate_, or the reason in porque_.
  bool Escolher();

  console::Console& console_;
  std::unique_ptr<plataforma::VozSistema> voz_;
  std::string nome_, porque_;
  int n_ = 1, rate_ = 0;
  bool escolhida_ = false;
  std::string naoEscolhida_;
};

}  // namespace voices
