// Diphone synthesis by time-domain pitch-synchronous overlap-add: phonemes
// come in one at a time, each is spoken once the phoneme after it is known
// (its second half is the first half of the next diphone) and the melody over
// it is known, and the samples that no later period can change any more are
// handed out.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "linha.h"
#include "voz.h"

namespace mbrola {

class Sintese {
 public:
  // `voz` must outlive the object.
  explicit Sintese(const Voz& voz);

  // Missing diphones spoken as silence (true) or refused (false).
  bool semErro = false;

  // Takes a phoneme of `ms` milliseconds with its pitch points. False, with
  // the reason in *erro, when the diphone from the phoneme before is missing
  // and semErro is off; the phoneme is then left out.
  bool Acrescentar(size_t fonema, double ms, const std::vector<Ponto>& pontos, std::string* erro);

  // Speaks everything still pending, the last phoneme followed by silence,
  // and makes all its samples ready; the next phoneme starts a new melody
  // after a pause.
  void Descarregar();

  // Drops everything pending and ready.
  void Reiniciar();

  // Moves up to `maximo` ready samples (full scale 32768) into `destino`;
  // returns how many.
  size_t Tirar(float* destino, size_t maximo);
  size_t Prontas() const { return prontas_.size(); }

 private:
  struct Pendente {
    size_t fonema;
    double inicio, duracao;  // in samples since the last reset
  };
  struct PontoNoTempo {
    double tempo, altura;
  };

  bool PodeFalar() const;
  void Falar(const Pendente& p, size_t proximo);
  void Segmento(const DifoneLido* d, double de, double ate, double t0, double t1);
  void Periodo(const DifoneLido& d, double analise, double t);
  double Altura(double t);
  const float* Janela(long largura);
  void Entregar(long ate);

  const Voz& voz_;
  size_t silencio_ = 0;
  size_t anterior_ = 0;          // phoneme before the first pending one
  std::deque<Pendente> fila_;
  std::deque<PontoNoTempo> melodia_;
  double fim_ = 0;               // end of the last phoneme taken
  double proximaMarca_ = 0;      // where the next output period is centred
  long base_ = 0;                // time of acumulador_[0]
  std::vector<float> acumulador_;
  std::deque<float> prontas_;
  std::vector<std::vector<float>> janelas_;
};

}  // namespace mbrola
