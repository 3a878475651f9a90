// The voice back-end dispatcher.
#include "tradutor/voices/despachante.h"

#include <string>

#include "console/console.h"
#include "plataforma/diario.h"
#include "plataforma/texto1252.h"

namespace voices {

std::string NomeDoServico(int tipo) { return tipo == 5 ? "speechd" : "espeak"; }

Despachante::Despachante(console::Console& console, const wave::WavePlayer& wave, Servicos servicos,
                         ColaMotor* motor)
    : console_(console), servicos_(std::move(servicos)), motor_(motor), sapi5_(console), sapi4_(console, wave) {
  if (!servicos_)
    servicos_ = [this](int tipo) { return plataforma::CriarServicoVozes(NomeDoServico(tipo), console_.plataforma()); };
}

bool Despachante::BackendInit(int voz, int velocidade, int tom, int tipo, std::string_view arquivoSaida) {
  plataforma::diario::Registrar("BackendInit", std::to_string(voz) + " " + std::to_string(velocidade) + " " +
                                                   std::to_string(tom) + " " + std::to_string(tipo));
  tipo_ = tipo;
  std::string nome, porque;
  bool pronto = Iniciar(voz, velocidade, tom, arquivoSaida, nome, porque);
  if (!pronto) {
    plataforma::diario::Registrar("voz-falha", std::to_string(tipo) + " " + porque);
    return false;
  }
  plataforma::diario::Registrar("voz-inicio", std::to_string(tipo) + " " + nome);
  // A back-end that starts by speaking or processing finishes that first.
  while (BackendBusy(1)) console_.PauseMs(50);
  return !falhou_;
}

bool Despachante::Iniciar(int voz, int velocidade, int tom, std::string_view arquivoSaida, std::string& nome,
                          std::string& porque) {
  if (Motor()) {
    if (!motor_) {
      porque = "sem o motor fonetico";
      return false;
    }
    const bool pronto = motor_->EngineBackendInit(voz, velocidade, tom, arquivoSaida);
    nome = "motor " + motor_->Config().banco;
    porque = motor_->Porque();
    return pronto;
  }
  servico_ = servicos_(tipo_);
  if (!servico_) {
    porque = "servico " + NomeDoServico(tipo_) + " indisponivel";
    return false;
  }
  bool pronto = Sapi5() ? sapi5_.Sapi5Start(*servico_, voz, velocidade, arquivoSaida)
                        : sapi4_.Sapi4Start(*servico_, voz, velocidade, tom, arquivoSaida);
  nome = Sapi5() ? sapi5_.NomeDaVoz() : sapi4_.NomeDaVoz();
  porque = Sapi5() ? sapi5_.Porque() : sapi4_.Porque();
  if (!pronto) servico_.reset();
  return pronto;
}

void Despachante::BackendSpeak(std::string_view texto) {
  plataforma::diario::Registrar("voz-texto", plataforma::Texto1252ParaUtf8(texto));
  falando_ = true;
  if (Motor()) motor_->EngineBackendSpeak(texto);
  else if (Sapi5()) sapi5_.Sapi5Speak(texto);
  else sapi4_.Sapi4Speak(texto);
}

bool Despachante::BackendBusy(int modo) {
  console_.PumpAllMessages();
  bool ocupado = Motor() ? motor_->EngineBackendBusy() : Sapi5() ? sapi5_.Sapi5Busy() : sapi4_.Sapi4Busy(modo);
  if (!ocupado && Sapi5() && !falhou_) {
    const std::string porque = sapi5_.Sapi5Falha();
    if (!porque.empty()) {
      falhou_ = true;
      falando_ = false;
      plataforma::diario::Registrar("voz-falha", std::to_string(tipo_) + " " + porque);
    }
  }
  if (!ocupado && modo == 0 && falando_) {
    falando_ = false;
    // The engine's busy test stops the speech itself when a key waits.
    plataforma::diario::Registrar(Motor() && console_.KeyWaiting() ? "voz-parada" : "voz-fim");
  }
  return ocupado;
}

void Despachante::BackendStop() {
  if (falando_) plataforma::diario::Registrar("voz-parada");
  falando_ = false;
  if (Motor()) motor_->EngineBackendStop();
  else if (Sapi5()) sapi5_.Sapi5Stop();
  else sapi4_.Sapi4Stop();
}

void Despachante::BackendFinish() {
  if (Motor()) motor_->EngineBackendFinish();
  else if (Sapi5()) sapi5_.Sapi5Finish();
  else sapi4_.Sapi4Finish();
  servico_.reset();
}

}  // namespace voices
