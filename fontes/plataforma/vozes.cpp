// Chooses the system voice service by name.
#include "plataforma/vozes.h"

namespace plataforma {

std::unique_ptr<ServicoVozes> CriarServicoVozes(std::string_view nome, Plataforma& plataforma) {
  if (nome == "speechd") return CriarServicoSpeechd();
  if (nome == "espeak") return CriarServicoEspeak(plataforma);
  return nullptr;
}

}  // namespace plataforma
