// The engine API: loading the language tables and running the text stages.
#include "tradutor/engine/tts.h"

#include <utility>

namespace engine {

Tts::Tts(std::function<void(std::string_view)> aviso) { prosodia_.aviso = std::move(aviso); }

bool Tts::CarregarLinguagem(const ArquivosDoMotor& a) {
  portug_.FreeRules();
  prosodia_.FreeDiphoneList();
  if (!portug_.LoadDictionaries(a.regras, a.excecoes)) {
    erro_ = "Erro na base de dados de portugu\xEAs";
    return false;
  }
  if (!preproc_.LoadAbbreviations(a.abreviaturas)) {
    erro_ = "Erro no arquivo de abreviaturas";
    return false;
  }
  if (!prosodia_.LoadProsody(a.prosodia) || !prosodia_.LoadDiphoneList(a.difones)) {
    erro_ = "Erro no arquivo de pros\xF3" "dia";
    return false;
  }
  return true;
}

Etapas Tts::PrepararFala(std::string_view texto, double fatorDuracao, double fatorTom) {
  Etapas e;
  e.texto = preproc_.PreprocessText(texto);
  e.fichas = prosodia_.TokenizePhrase(e.texto);
  e.padroes = prosodia_.AssignPatterns(e.fichas, true);
  e.fonemas = portug_.TranscribePhrase(e.padroes);
  e.linhas = prosodia_.BuildPhonemeLines(e.fonemas, fatorDuracao, fatorTom);
  return e;
}

}  // namespace engine
