// The voice back-end dispatcher and the table of back-ends.
#include "tradutor/voices/despachante.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "plataforma/diario.h"
#include "plataforma/texto1252.h"
#include "tradutor/voices/sapi4/sapi4.h"
#include "tradutor/voices/sapi5/sapi5.h"

namespace voices {

namespace {

// The table's order is the listing order. Kinds 5 and 54 share one factory and differ only in the
// service they get. Kind 3 has no service, so Criar asks for none.
constexpr Registro kBackends[] = {
    {TipoBackend::Sapi5, plataforma::kServicoDeFala, plataforma::kDescricaoDoServicoDeFala, CriarSapi5, Sapi5::Vozes},
    {TipoBackend::Sapi54, "espeak", "espeak-ng", CriarSapi5, Sapi5::Vozes},
    {TipoBackend::Sapi4, "espeak", "espeak-ng, modos do motor", CriarSapi4, Sapi4::Modos},
    {TipoBackend::Motor, nullptr, "motor fonetico", CriarColaMotor, nullptr},
};

}  // namespace

std::span<const Registro> Backends() { return kBackends; }

// An unknown kind, such as 7, gets the Sapi4 entry. Sapi4 is in the table, so the call made for
// the fallback returns.
const Registro& BackendDoTipo(int tipo) {
  const auto* r = std::find_if(std::begin(kBackends), std::end(kBackends),
                               [tipo](const Registro& e) { return int(e.tipo) == tipo; });
  return r != std::end(kBackends) ? *r : BackendDoTipo(int(TipoBackend::Sapi4));
}

int VelocidadeDoTipo(int tipo, int velocidade) {
  // For example, kind 5 at rate 12 gets 0 and kind 4 keeps 12. Any kind at rates up to 10 is
  // unchanged.
  return tipo != int(TipoBackend::Sapi4) && velocidade > 10 ? 0 : velocidade;
}

Despachante::Despachante(console::Console& console, const wave::WavePlayer& wave, Servicos servicos,
                         MotorFonetico motor)
    : console_(console), wave_(wave), servicos_(std::move(servicos)), motor_(std::move(motor)) {
  // The default service factory opens the system voices named by the kind's entry.
  if (!servicos_)
    servicos_ = [this](int tipo) {
      return plataforma::CriarServicoVozes(BackendDoTipo(tipo).servico, console_.plataforma());
    };
}

bool Despachante::BackendInit(int voz, int velocidade, int tom, int tipo, std::string_view arquivoSaida) {
  velocidade = VelocidadeDoTipo(tipo, velocidade);
  plataforma::diario::Registrar("BackendInit", std::to_string(voz) + " " + std::to_string(velocidade) + " " +
                                                   std::to_string(tom) + " " + std::to_string(tipo));
  // tipo_ is set first because Criar reads it.
  tipo_ = tipo;
  // A back-end started before is let go before the next is made.
  backend_.reset();
  std::string porque;
  backend_ = Criar(porque);
  if (backend_ && !backend_->Iniciar(voz, velocidade, tom, arquivoSaida)) {
    // The reason is taken before the back-end that failed to start is destroyed.
    porque = backend_->Porque();
    backend_.reset();
  }
  if (!backend_) {
    plataforma::diario::Registrar("voz-falha", std::to_string(tipo) + " " + porque);
    return false;
  }
  plataforma::diario::Registrar("voz-inicio", std::to_string(tipo) + " " + backend_->NomeDaVoz());
  // A back-end that starts by speaking or processing finishes that first.
  while (BackendBusy(1)) console_.PauseMs(50);
  // A failure noticed while waiting for the back-end's first speech makes start-up answer false,
  // although the back-end is kept.
  return !falhou_;
}

std::unique_ptr<Backend> Despachante::Criar(std::string& porque) {
  const Registro& registro = BackendDoTipo(tipo_);
  Ambiente ambiente{console_, wave_, nullptr, motor_};
  if (registro.servico) {
    ambiente.servico = servicos_(tipo_);
    if (!ambiente.servico) {
      porque = std::string("servico ") + registro.servico + " indisponivel";
      return nullptr;
    }
  }
  return registro.criar(ambiente, porque);
}

void Despachante::BackendSpeak(std::string_view texto) {
  plataforma::diario::Registrar("voz-texto", plataforma::Texto1252ParaUtf8(texto));
  // falando_ is set even with no back-end, so the next idle check in mode 0 logs an end.
  falando_ = true;
  if (backend_) backend_->Falar(texto);
}

bool Despachante::BackendBusy(int modo) {
  // Messages are pumped on each poll so that the back-end's events reach it.
  console_.PumpAllMessages();
  const bool ocupado = backend_ && backend_->Ocupado(modo);
  // The failure is looked for only while the back-end is idle, and once. After that falhou_ stays
  // true.
  if (!ocupado && backend_ && !falhou_) {
    const std::string porque = backend_->Falha();
    if (!porque.empty()) {
      falhou_ = true;
      falando_ = false;
      plataforma::diario::Registrar("voz-falha", std::to_string(tipo_) + " " + porque);
    }
  }
  // Only a mode 0 poll ends the text, logging its end once.
  if (!ocupado && modo == 0 && falando_) {
    falando_ = false;
    // A back-end on the wave player stops the speech itself when a key waits.
    plataforma::diario::Registrar(TocaNoWave() && console_.KeyWaiting() ? "voz-parada" : "voz-fim");
  }
  return ocupado;
}

void Despachante::BackendStop() {
  // A stop is logged only while handed text has not yet ended.
  if (falando_) plataforma::diario::Registrar("voz-parada");
  falando_ = false;
  if (backend_) backend_->Parar();
}

void Despachante::BackendFinish() {
  // The back-end is closed before it is destroyed, so Fechar runs on a live object.
  if (backend_) backend_->Fechar();
  backend_.reset();
}

}  // namespace voices
