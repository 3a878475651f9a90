// The phonetic engine's public face. Its text stages run as one pipeline:
// preprocessing, tokens and their pitch patterns, transcription with the
// exceptions and the stress, then the timed lines for the synthesizer.
#pragma once

#include <string>
#include <string_view>

#include "tradutor/engine/uttsExcessoes.h"
#include "tradutor/engine/uttsInic.h"
#include "tradutor/engine/uttsPortug.h"
#include "tradutor/engine/uttsPreproc.h"
#include "tradutor/engine/uttsProsodia.h"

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

class Tts {
 public:
  // `aviso` shows a problem of the prosody file to the user.
  explicit Tts(std::function<void(std::string_view)> aviso);

  // Releases the tables of an earlier load and reads the five files: rules
  // then exceptions, abbreviations, prosody, diphone list. On failure
  // TtsErrorText names what failed.
  bool CarregarLinguagem(const ArquivosDoMotor& arquivos);
  // The text stages of one speak call, with the factors of TtsSetFactors.
  Etapas PrepararFala(std::string_view texto, double fatorDuracao, double fatorTom);

  const std::string& TtsErrorText() const { return erro_; }
  const UttsPreproc& Preproc() const { return preproc_; }
  const UttsExcessoes& Excecoes() const { return excecoes_; }

 private:
  UttsProsodia prosodia_;
  UttsPreproc preproc_;
  UttsExcessoes excecoes_;
  UttsInic regras_;
  UttsPortug portug_{regras_, excecoes_};
  std::string erro_;
};

}  // namespace engine
