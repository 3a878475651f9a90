// The system voices: the layers the voice back-ends speak through, with no
// type of a speech library in them. Two kinds of voice interface:
//  - a voice that speaks asynchronously and reports speak-complete
//    (VozSistema, listed and created by name);
//  - an engine-mode list and an engine that plays into an audio destination
//    and reports its progress to two sinks on the program's thread.
// Real implementations: "speechd" (the speech service) and "espeak" (the
// espeak-ng library, through the audio-out layer), or in the browser
// "webspeech" (its speech synthesis); tests bring fakes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/plataforma.h"

namespace plataforma {

// A voice that speaks text in the background gives a text up when it has not
// begun within kPrazoInicio or not ended within kPrazoFim plus
// kPrazoPorCaractere for each character: the slowest rate says about eight
// characters a second.
inline constexpr std::chrono::milliseconds kPrazoInicio{2000};
inline constexpr std::chrono::milliseconds kPrazoFim{3000};
inline constexpr std::chrono::milliseconds kPrazoPorCaractere{200};

// The service kind 5 speaks through: the system's speech service, or the
// browser's speech synthesis in the browser.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kServicoDeFala = "webspeech";
inline constexpr const char* kDescricaoDoServicoDeFala = "sintese de fala do navegador";
#else
inline constexpr const char* kServicoDeFala = "speechd";
inline constexpr const char* kDescricaoDoServicoDeFala = "speech-dispatcher";
#endif

// A voice that speaks text in the background.
class VozSistema {
 public:
  virtual ~VozSistema() = default;
  // Names of the installed voices, in the order voice numbers count them.
  virtual std::vector<std::string> GetVoices() = 0;
  // The list is read in the background from the voice's creation on: a
  // start-up that need not wait for it chooses the voice before its first text.
  virtual bool ListaEmSegundoPlano() const { return false; }
  virtual bool SetVoice(size_t indice) = 0;
  // -10 (slowest) to 10 (fastest); false when the voice refuses it.
  virtual bool SetRate(int rate) = 0;
  // Queues Windows-1252 text and returns at once. With purge, everything
  // queued is discarded and the current speech cut off first.
  virtual bool Speak(std::string_view texto, bool purge) = 0;
  // Waits at most ms for the speak-complete state: true when nothing is
  // being spoken.
  virtual bool WaitSpeakComplete(uint32_t ms) = 0;
  // Why the voice can speak no more (its service hung, went away, or left a
  // text unspoken); empty while it can. Once given up, a voice stays so and
  // is speak-complete.
  virtual std::string Falha() { return {}; }
};

// The engine's notifications, delivered on the program's thread while it pumps.
class AvisosAudio {
 public:
  virtual ~AvisosAudio() = default;
  virtual void AudioStart() = 0;
  virtual void AudioStop() = 0;
};

class AvisosTexto {
 public:
  virtual ~AvisosTexto() = default;
  virtual void TextDataStarted() = 0;
  virtual void TextDataDone() = 0;
};

// Where an engine's audio goes.
class DestinoAudio {
 public:
  virtual ~DestinoAudio() = default;
};

class Motor {
 public:
  virtual ~Motor() = default;
  // The sink of audio notifications, until UnRegister with the key.
  virtual bool Register(std::shared_ptr<AvisosAudio> avisos, uint32_t& chave) = 0;
  virtual void UnRegister(uint32_t chave) = 0;
  // Queues `tamanho` bytes of zero-terminated Windows-1252 text; the sink
  // is told when its processing starts and ends. Returns at once.
  virtual bool TextData(const char* dados, size_t tamanho, std::shared_ptr<AvisosTexto> avisos) = 0;
  // Stops the audio now and drops the text being spoken.
  virtual bool AudioReset() = 0;
  virtual bool SpeedSet(int velocidade) = 0;
  virtual bool PitchSet(int16_t tom) = 0;
  // A WM_VOZ_AVISO or WM_FLUXO_FEITO message reached the window: the engine
  // calls its sinks for it, on the program's thread.
  virtual void Entregar(const Mensagem& m) = 0;
};

struct ModoMotor {
  std::string id;    // what Select is given
  std::string nome;  // as the engine names it
};

class EnumeradorMotores {
 public:
  virtual ~EnumeradorMotores() = default;
  virtual void Reset() = 0;
  // Reads the next mode into `modo`: 1 when there was one, 0 past the last
  // (modo untouched), negative on failure.
  virtual int Next(ModoMotor& modo) = 0;
  virtual std::unique_ptr<Motor> Select(const std::string& id, DestinoAudio& destino) = 0;
};

// How a kind of system voice is reached: each creation may fail, with the
// reason in `porque`.
class ServicoVozes {
 public:
  virtual ~ServicoVozes() = default;
  virtual std::unique_ptr<VozSistema> CriarVoz(std::string& porque) = 0;
  virtual std::unique_ptr<DestinoAudio> CriarDestinoAudio(std::string& porque) = 0;
  virtual std::unique_ptr<EnumeradorMotores> CriarEnumerador(std::string& porque) = 0;
};

// The real services by name: "speechd" and "espeak", or "webspeech" in the
// browser; null for another name.
std::unique_ptr<ServicoVozes> CriarServicoVozes(std::string_view nome, Plataforma& plataforma);
std::unique_ptr<ServicoVozes> CriarServicoSpeechd();
std::unique_ptr<ServicoVozes> CriarServicoEspeak(Plataforma& plataforma);
std::unique_ptr<ServicoVozes> CriarServicoWebSpeech();

}  // namespace plataforma
