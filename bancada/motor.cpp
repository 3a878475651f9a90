// Benchmarks of the phonetic engine on the build's language data: words per
// second from the raw text to the timed phoneme lines, on the game's word
// list and on ordinary sentences; and, on the headless platform, the time
// from TtsSpeak of a ten-word sentence to its first chunk queued and the
// engine's cost per second of audio, on a fake synthesizer (the engine alone)
// and on our own library and voice. Both are loaded by full path: they share
// a soname, and a bare name would find whichever is already loaded.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "tradutor/engine/tts.h"
#include "tradutor/wave/wave.h"

namespace {

const std::string kMotor = MIRTALAN_DADOS "/motor/portug";

bool Carregar(engine::Tts& motor) {
  return motor.CarregarLinguagem(
      {kMotor + ".nrl", kMotor + ".exc", kMotor + ".abr", kMotor + ".pro", kMotor + ".dfn"});
}

size_t Palavras(const std::string& texto) {
  size_t n = 0;
  bool dentro = false;
  for (char c : texto) {
    const bool letra = c != ' ';
    n += letra && !dentro;
    dentro = letra;
  }
  return n;
}

void Textos(benchmark::State& state, const std::vector<std::string>& textos) {
  engine::Tts motor(nullptr, [](std::string_view) {});
  if (!Carregar(motor)) {
    state.SkipWithError("sem os arquivos do motor");
    return;
  }
  size_t i = 0, palavras = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(motor.PrepararFala(textos[i], 0.8, 1.0));
    palavras += Palavras(textos[i]);
    if (++i == textos.size()) i = 0;
  }
  state.counters["palavras/s"] = benchmark::Counter(double(palavras), benchmark::Counter::kIsRate);
}

void ListaDoJogo(benchmark::State& state) {
  std::vector<std::string> palavras;
  std::ifstream f(MIRTALAN_DADOS "/mirtalan.pal");
  for (std::string l; std::getline(f, l);)
    if (!l.empty()) palavras.push_back(l);
  Textos(state, palavras);
}
BENCHMARK(ListaDoJogo);

void Frases(benchmark::State& state) {
  std::vector<std::string> frases;
  for (const char* f : {"Bom dia, tudo bem?", "O menino foi \xE0 escola de manh\xE3 e voltou \xE0s 12h30.",
                        "A Sra. Silva mora na Av. Paulista, n\xFAmero 1.578, desde 2019.",
                        "Voc\xEA quer jogar de novo? Ent\xE3o aperte a letra S.",
                        "Os p\xE1ssaros cantavam enquanto a chuva ca\xED" "a sobre as \xE1rvores do jardim."})
    frases.emplace_back(f);
  Textos(state, frases);
}
BENCHMARK(Frases);

constexpr const char* kDezPalavras = "O menino comprou dois livros novos na feira da cidade ontem.";

// The engine in play mode on the headless platform, where audio is queued
// in virtual time and costs nothing.
struct Falante {
  explicit Falante(const char* biblioteca) {
    setenv("TALVEN_TELA", "nenhuma", 1);
    setenv("TALVEN_DIR", MIRTALAN_DADOS, 1);
    unsetenv("TALVEN_SOM");
    unsetenv("TALVEN_DIARIO");
    plataforma = plataforma::CriarPlataformaNenhuma();
    console = std::make_unique<console::Console>(*plataforma);
    wave = std::make_unique<wave::WavePlayer>(*console);
    motor = std::make_unique<engine::Tts>(wave.get(), [](std::string_view) {});
    motor->mbrola().nome = biblioteca;
    pronto = motor->TtsInit(MIRTALAN_DADOS "/motor/mirvoz",
                            {kMotor + ".nrl", kMotor + ".exc", kMotor + ".abr", kMotor + ".pro", kMotor + ".dfn"});
    motor->TtsSetFactors(0.8, 1.0);
  }
  std::unique_ptr<plataforma::Plataforma> plataforma;
  std::unique_ptr<console::Console> console;
  std::unique_ptr<wave::WavePlayer> wave;
  std::unique_ptr<engine::Tts> motor;
  bool pronto = false;
};

void PrimeiroTrecho(benchmark::State& state, const char* biblioteca) {
  Falante f(biblioteca);
  if (!f.pronto) {
    state.SkipWithError("o motor nao iniciou");
    return;
  }
  using Relogio = std::chrono::steady_clock;
  Relogio::time_point inicio, primeiro;
  bool visto = false;
  f.motor->observador = [&](size_t) {
    if (!visto) primeiro = Relogio::now();
    visto = true;
  };
  for (auto _ : state) {
    visto = false;
    inicio = Relogio::now();
    f.motor->TtsSpeak(kDezPalavras);
    f.motor->TtsStop();
    state.SetIterationTime(std::chrono::duration<double>(primeiro - inicio).count());
  }
}
BENCHMARK_CAPTURE(PrimeiroTrecho, falso, MBROLA_FALSO)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PrimeiroTrecho, nosso, MBROLA_NOSSO)->UseManualTime()->Unit(benchmark::kMillisecond);

// CPU time of a whole sentence against the seconds of audio it makes.
void CustoPorSegundo(benchmark::State& state, const char* biblioteca) {
  Falante f(biblioteca);
  if (!f.pronto) {
    state.SkipWithError("o motor nao iniciou");
    return;
  }
  size_t bytes = 0;
  f.motor->observador = [&](size_t n) { bytes += n; };
  for (auto _ : state) {
    f.motor->TtsSpeak(kDezPalavras);
    f.motor->TtsStop();
  }
  state.counters["segundos_de_audio"] =
      benchmark::Counter(double(bytes) / (2 * engine::Tts::kTaxa), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(CustoPorSegundo, falso, MBROLA_FALSO);
BENCHMARK_CAPTURE(CustoPorSegundo, nosso, MBROLA_NOSSO);

}  // namespace

BENCHMARK_MAIN();
