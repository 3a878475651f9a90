// The phonetic engine's public face. Its text stages run as one pipeline:
// preprocessing, tokens and their pitch patterns, transcription with the
// exceptions and the stress, then the timed lines for the synthesizer
// library, whose 16-bit 16 kHz samples are played through the wave player
// chunk by chunk as they come, or appended to a WAV file.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "plataforma/arquivos.h"
#include "tradutor/engine/mbrola.h"
#include "tradutor/engine/uttsExcessoes.h"
#include "tradutor/engine/uttsInic.h"
#include "tradutor/engine/uttsPortug.h"
#include "tradutor/engine/uttsPreproc.h"
#include "tradutor/engine/uttsProsodia.h"

namespace wave {
class WavePlayer;
}

namespace engine {

// The five language files of one initialisation.
struct ArquivosDoMotor {
  std::string regras, excecoes, abreviaturas, prosodia, difones;
};

// Every list that one speak call hands from stage to stage.
struct Etapas {
  std::string texto;  // after preprocessing
  Lista fichas, padroes, fonemas, linhas;
};

// Writes the canonical 44-byte RIFF/WAVE header, block alignment included,
// that the engine puts before its chunks and at the start of its file.
void BuildWaveHeader(uint8_t* destino, int32_t taxa, int32_t bits, int32_t canais, int32_t tamanhoDados);

class Tts {
 public:
  static constexpr int kTaxa = 16000;
  static constexpr size_t kAmostras = 16000;        // one read of the synthesizer
  static constexpr size_t kTrecho = 16000;          // bytes that make a chunk full
  static constexpr size_t kMinimo = 256;            // the shortest chunk played

  // `wave` plays the speech (null: file mode only); `aviso` shows a problem
  // of the prosody file to the user.
  Tts(wave::WavePlayer* wave, std::function<void(std::string_view)> aviso);
  ~Tts();
  Tts(const Tts&) = delete;
  Tts& operator=(const Tts&) = delete;

  // Takes effect at the next TtsInit: a name puts the engine in file mode.
  void TtsSetOutputFile(std::string_view arquivo) { arquivoSaida_ = arquivo; }
  // Loads the library, opens the voice, loads the five language files and,
  // in file mode, creates the output file. Empty names take the defaults.
  bool TtsInit(std::string banco, const ArquivosDoMotor& arquivos);
  void TtsSetFactors(double fatorDuracao, double fatorTom) {
    fatorDuracao_ = fatorDuracao;
    fatorTom_ = fatorTom;
  }
  // Synthesizes the whole text; false when the synthesizer reported an
  // error or the file could not be written (the rest is still spoken).
  bool TtsSpeak(std::string_view texto);
  bool TtsIsSpeaking();
  void TtsStop();
  void TtsClose();
  const std::string& TtsErrorText() const { return erro_; }

  // The loading steps of TtsInit that need no synthesizer.
  bool CarregarLinguagem(const ArquivosDoMotor& arquivos);
  // The text stages of one speak call.
  Etapas PrepararFala(std::string_view texto, double fatorDuracao, double fatorTom);

  // Told of every chunk handed to the wave player, with its bytes of samples.
  std::function<void(size_t)> observador;

  const UttsPreproc& Preproc() const { return preproc_; }
  const UttsExcessoes& Excecoes() const { return excecoes_; }
  Mbrola& mbrola() { return mbrola_; }
  const Mbrola& mbrola() const { return mbrola_; }
  bool ModoArquivo() const { return modoArquivo_; }

 private:
  void Tocar(size_t bytes);
  bool Ler(size_t& bytes, bool primeira, bool& resultado);

  wave::WavePlayer* wave_;
  Mbrola mbrola_;
  UttsProsodia prosodia_;
  UttsPreproc preproc_;
  UttsExcessoes excecoes_;
  UttsInic regras_;
  UttsPortug portug_{regras_, excecoes_};

  double fatorDuracao_ = 1.0, fatorTom_ = 1.0;
  std::string arquivoSaida_;
  std::string erro_;
  bool modoArquivo_ = false;
  plataforma::Arquivo saida_;
  std::array<int16_t, kAmostras> amostras_{};
  std::array<uint8_t, 44 + 2 * kAmostras> imagem_{};
};

}  // namespace engine
