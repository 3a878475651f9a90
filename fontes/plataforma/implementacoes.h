// What each implementation of a layer offers CriarPlataforma, which puts
// one of each together. Nothing above the platform includes this header.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "plataforma/plataforma.h"

namespace plataforma {

// A screen: the window the console draws in, and what the platform asks
// of the screen besides.
class Tela : public Janela {
 public:
  virtual const char* nome() const = 0;
  // A modal message box with an OK button; the text is Windows-1252.
  virtual void CaixaDeMensagem(std::string_view texto) = 0;
  // Shows at once what was drawn; the clocks call it before every pause.
  virtual void AtualizarTela() {}
};

// Each screen waits for its messages on the clock it is given, which
// outlives it. Null, with a message on standard error, when it cannot start.
std::unique_ptr<Tela> CriarTelaJanela(Relogio& relogio);
std::unique_ptr<Tela> CriarTelaTerminal(Relogio& relogio);
std::unique_ptr<Tela> CriarTelaNenhuma(Relogio& relogio);
std::unique_ptr<Tela> CriarTelaNavegador(Relogio& relogio);

// antesDeDormir runs before every pause.
std::unique_ptr<Relogio> CriarRelogioEstavel(std::function<void()> antesDeDormir);
std::unique_ptr<Relogio> CriarRelogioVirtual(std::function<void()> antesDeDormir);
std::unique_ptr<Relogio> CriarRelogioNavegador(std::function<void()> antesDeDormir);

// Finished blocks and stream pieces are posted to `janela`; both it and the
// clock outlive the audio out.
std::unique_ptr<SaidaAudio> CriarAudioSdl(Janela& janela, Relogio& relogio);
std::unique_ptr<SaidaAudio> CriarAudioCapturado(Janela& janela, Relogio& relogio);
std::unique_ptr<SaidaAudio> CriarAudioNavegador(Janela& janela, Relogio& relogio);

}  // namespace plataforma
