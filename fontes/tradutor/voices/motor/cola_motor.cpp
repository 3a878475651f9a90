// The phonetic engine as a voice back-end.
#include "tradutor/voices/motor/cola_motor.h"

#include "console/console.h"
#include "plataforma/arquivos.h"
#include "plataforma/texto1252.h"
#include "tradutor/engine/minireg.h"

namespace voices {

// An empty DIR takes the registered database path minus its last three characters. For example,
// ".../br4/br4" gives ".../br4/"; otherwise the engine data folder is used. A slash is added when
// missing, so DIR "/x" with BASE "portug" gives "/x/portug.nrl" and the four other files.
ConfigMotor LerConfigMotor(const LerConfig& lerConfig) {
  ConfigMotor c;
  c.banco = lerConfig("KORUMTTS", "MBROLA_DB");
  std::string diretorio = lerConfig("KORUMTTS", "DIR");
  std::string base = lerConfig("KORUMTTS", "BASE");
  if (c.banco.empty()) c.banco = "br4";
  if (diretorio.empty()) {
    // The registered database is a file path ending in its three-letter
    // name; its directory holds the language files too.
    std::string registrado;
    if (engine::RegReadPath(engine::ChaveRaiz::HKEY_LOCAL_MACHINE, "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\",
                              registrado) &&
        registrado.size() > 3)
      diretorio = registrado.substr(0, registrado.size() - 3);
    else
      diretorio = plataforma::DiretorioDeDados() + "/motor/";
  }
  if (base.empty()) base = "portug";
  c.diretorio = plataforma::CaminhoLocal(diretorio);
  if (c.diretorio.back() != '/') c.diretorio += '/';
  const std::string raiz = c.diretorio + base;
  c.arquivos = {raiz + ".nrl", raiz + ".exc", raiz + ".abr", raiz + ".pro", raiz + ".dfn"};
  return c;
}

std::unique_ptr<Backend> CriarColaMotor(Ambiente& ambiente, std::string& porque) {
  // With no engine given, no back-end is made and the reason is set.
  if (!ambiente.motor.tts) {
    porque = "sem o motor fonetico";
    return nullptr;
  }
  return std::make_unique<ColaMotor>(ambiente.motor.config, ambiente.console, *ambiente.motor.tts);
}

void ColaMotor::Acordar() {
  plataforma::Mensagem m;
  m.codigo = plataforma::WM_ACORDAR_VOZ;
  // The wake message lets a loop waiting on the window's messages check the engine again.
  console_.plataforma().janela().PostarMensagem(m);
}

bool ColaMotor::EngineBackendInit(int, int velocidade, int tom, std::string_view arquivoSaida) {
  // The output file is set before TtsInit. The factors are applied even when the start failed:
  // rate 3 gives 0.8 - 0.2 = 0.6, and pitch 0 gives 1.0 while pitch 11 gives 2.0.
  tts_.TtsSetOutputFile(arquivoSaida);
  const bool iniciado = tts_.TtsInit(config_.banco, config_.arquivos);
  tts_.TtsSetFactors(FatorDuracao(velocidade), FatorTom(tom));
  return iniciado;
}

std::string ColaMotor::Porque() const {
  // The engine's own reason comes first, then a voice that did not load, then the engine's error
  // text.
  if (!tts_.mbrola().motivo.empty()) return plataforma::Texto1252ParaUtf8(tts_.mbrola().motivo);
  if (!tts_.mbrola().Carregada()) return plataforma::Texto1252ParaUtf8("a voz " + config_.banco + " n\xE3o abriu");
  return plataforma::Texto1252ParaUtf8(tts_.TtsErrorText());
}

void ColaMotor::EngineBackendSpeak(std::string_view texto) {
  tts_.TtsSpeak(texto);
  Acordar();
}

bool ColaMotor::EngineBackendBusy() {
  bool falando = tts_.TtsIsSpeaking();
  // A waiting key stops the speech here, because the front end's stop of the wave player cannot
  // reach it.
  if (console_.KeyWaiting()) {
    EngineBackendStop();
    falando = false;
  }
  Acordar();
  return falando;
}

void ColaMotor::EngineBackendStop() {
  tts_.TtsStop();
  Acordar();
}

void ColaMotor::EngineBackendFinish() {
  while (EngineBackendBusy()) console_.PauseMs(500);
  EngineBackendStop();
  tts_.TtsClose();
}

}  // namespace voices
