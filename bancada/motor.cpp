// Benchmarks of the phonetic engine's text stages on the build's language
// data: words per second from the raw text to the timed phoneme lines, on
// the game's word list and on ordinary sentences.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "tradutor/engine/tts.h"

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

}  // namespace

BENCHMARK_MAIN();
