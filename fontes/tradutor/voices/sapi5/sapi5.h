// The back-end of kinds 5 and 54: a system voice that speaks on threads of
// its own, chosen by number among the installed voices, observed only
// through its speak-complete state.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/vozes.h"
#include "tradutor/voices/backend.h"

namespace console {
class Console;
}

namespace voices {

class Sapi5 final : public Backend {
 public:
  Sapi5(console::Console& console, std::unique_ptr<plataforma::ServicoVozes> servico)
      : console_(console), servico_(std::move(servico)) {}

  // Voice number n counts from 1; any other number takes voice 1 at rate 0.
  bool Sapi5Start(int n, int rate, std::string_view arquivoSaida);
  void Sapi5Speak(std::string_view texto);
  bool Sapi5Busy();
  void Sapi5Stop();
  void Sapi5Finish();

  // The installed voices, numbered as Sapi5Start counts them.
  static std::vector<std::string> Vozes(plataforma::ServicoVozes& servico, std::string& porque);

  // As a back-end: the pitch is not used, nor the busy test's mode.
  bool Iniciar(int voz, int velocidade, int, std::string_view arquivoSaida) override {
    return Sapi5Start(voz, velocidade, arquivoSaida);
  }
  void Falar(std::string_view texto) override { Sapi5Speak(texto); }
  bool Ocupado(int) override { return Sapi5Busy(); }
  void Parar() override { Sapi5Stop(); }
  void Fechar() override { Sapi5Finish(); }
  // The chosen voice's name, or why the start-up failed.
  std::string NomeDaVoz() const override { return nome_; }
  std::string Porque() const override { return porque_; }
  // Why the voice gave up speaking (see VozSistema::Falha) or could not be
  // chosen before the first text; empty while it speaks.
  std::string Falha() const override;

 private:
  bool Falhar(std::string porque);
  // Voice n_ at rate_, or the reason in porque_.
  bool Escolher();

  console::Console& console_;
  std::unique_ptr<plataforma::ServicoVozes> servico_;
  std::unique_ptr<plataforma::VozSistema> voz_;
  std::string nome_, porque_;
  int n_ = 1, rate_ = 0;
  bool escolhida_ = false;
  std::string naoEscolhida_;
};

// Kinds 5 and 54.
std::unique_ptr<Backend> CriarSapi5(Ambiente& ambiente, std::string& porque);

}  // namespace voices
