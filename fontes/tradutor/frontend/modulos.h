// The modules beneath the game, created in start-up order and destroyed in
// reverse: the console, the wave player, the configuration, the phonetic
// engine, the voice back-ends (given the engine and its glue's configuration,
// read here once), the letter-to-sound rules and the speech front end (which
// holds the diphone synthesizer and the number reader).
#pragma once

#include "console/console.h"
#include "tradutor/diphone/lts.h"
#include "tradutor/engine/tts.h"
#include "tradutor/frontend/configuracao.h"
#include "tradutor/frontend/frontend.h"
#include "tradutor/voices/motor/cola_motor.h"
#include "tradutor/voices/despachante.h"
#include "tradutor/wave/wave.h"

namespace frontend {

struct Modulos {
  explicit Modulos(plataforma::Plataforma& plataforma)
      : console(plataforma),
        wave(console),
        motor(&wave, [&plataforma](std::string_view aviso) { plataforma.MostrarMensagem(aviso); }),
        despachante(console, wave, {},
                    {&motor, voices::LerConfigMotor([this](std::string_view secao, std::string_view chave) {
                       return configuracao.GetConfigValue(secao, chave);
                     })}),
        fala(console, configuracao, wave, regras, despachante) {}

  console::Console console;
  wave::WavePlayer wave;
  Configuracao configuracao;
  engine::Tts motor;
  voices::Despachante despachante;
  diphone::RegrasLts regras;
  FrontEnd fala;
};

}  // namespace frontend
