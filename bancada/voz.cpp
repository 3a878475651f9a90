// Benchmarks of the diphone voice: letter-to-sound words per second, the
// synthesizer's time per second of audio, and SpeakText's time from the call
// to the first block queued. They run on the build's own data.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "plataforma/texto1252.h"
#include "tradutor/diphone/difone.h"
#include "tradutor/diphone/lts.h"
#include "tradutor/frontend/modulos.h"

namespace {

// Word lists: the game's own list and the system's Brazilian dictionary. A file that does not open
// simply adds no words.
const std::string kDados = MIRTALAN_DADOS;

// Reads both lists line by line, skips empty lines and converts each word from UTF-8 to the
// single-byte encoding the rules work on.
std::vector<std::string> Palavras() {
  std::vector<std::string> r;
  for (const char* nome : {MIRTALAN_DADOS "/mirtalan.pal", "/usr/share/dict/brazilian"}) {
    std::ifstream f(nome);
    for (std::string l; std::getline(f, l);)
      if (!l.empty()) r.push_back(plataforma::Utf8Para1252(l));
  }
  return r;
}

// One word per iteration, going round the list, so items per second is words translated per
// second.
void LtsTranslate(benchmark::State& state) {
  diphone::RegrasLts regras;
  if (!regras.LtsLoadRules(kDados + "/difones/regras.rgr") ||
      !regras.LtsLoadExceptions(kDados + "/difones/portug.exc")) {
    state.SkipWithError("sem regras");
    return;
  }
  std::vector<std::string> palavras = Palavras();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(regras.LtsTranslate(palavras[i]));
    if (++i == palavras.size()) i = 0;
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(LtsTranslate);

// Takes the images and counts their samples; nothing is played.
struct Contador : diphone::Reprodutor {
  size_t amostras = 0;
  // Counts every byte of an image past the first 44 as a sample; returning false from IsSpeaking
  // and an empty WaitMessage mean the voice never has to wait for playback.
  void PlayImageAndWait(const uint8_t*, size_t size) override { amostras += size - 44; }
  bool IsSpeaking() override { return false; }
  void WaitMessage() override {}
};

// The phonetic strings are made before the loop, so the timed part is only the synthesizer turning
// them into samples.
void DifSpeak(benchmark::State& state) {
  setenv("TALVEN_DIR", kDados.c_str(), 1);
  diphone::RegrasLts regras;
  Contador contador;
  diphone::Difone difone(regras, contador);
  difone.DefinirBase("DIFBR");
  if (difone.DifOpen() != 0) {
    state.SkipWithError("a voz nao abriu");
    return;
  }
  std::vector<std::string> foneticas;
  for (const std::string& p : Palavras()) foneticas.push_back(regras.LtsTranslate(p));
  size_t i = 0;
  for (auto _ : state) {
    difone.DifSpeak(foneticas[i], false);
    if (++i == foneticas.size()) i = 0;
  }
  // Samples become seconds at 11025 per second: 22050 samples make 2 s of audio.
  double segundos = double(contador.amostras) / 11025;
  state.counters["audio_s"] = segundos;
  // Seconds of work per second of sound.
  state.counters["custo"] = benchmark::Counter(segundos, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  difone.DifClose();
}
BENCHMARK(DifSpeak);

void SpeakTextAtePrimeiroBloco(benchmark::State& state) {
  setenv("TALVEN_DIR", kDados.c_str(), 1);
  unsetenv("TALVEN_TECLAS");
  unsetenv("TALVEN_DIARIO");
  unsetenv("TALVEN_SOM");
  auto plataforma = plataforma::CriarPlataformaNenhuma();
  frontend::Modulos m(*plataforma);
  frontend::FrontEnd& fala = m.fala;
  // SpeechStart reports a voice that cannot start by throwing FimDoPrograma; here that only skips
  // the benchmark.
  try {
    fala.SpeechStart(0, "");
  } catch (const plataforma::FimDoPrograma&) {
    state.SkipWithError("a voz nao abriu");
    return;
  }
  const std::string frase = "o menino viu a bola amarela perto da casa do vizinho";
  using Relogio = std::chrono::steady_clock;
  Relogio::time_point primeiro;
  bool viu = false;
  // Only the first "imagem" event of an iteration sets the mark; `viu` is cleared at the start of
  // each iteration.
  fala.observador = [&](std::string_view tipo, std::string_view) {
    if (!viu && tipo == "imagem") {
      primeiro = Relogio::now();
      viu = true;
    }
  };
  for (auto _ : state) {
    viu = false;
    auto inicio = Relogio::now();
    fala.SpeakText(frase);
    while (fala.IsSpeaking()) m.console.WaitMessage();
    state.SetIterationTime(std::chrono::duration<double>(primeiro - inicio).count());
  }
}
BENCHMARK(SpeakTextAtePrimeiroBloco)->UseManualTime()->Unit(benchmark::kMicrosecond);

// How fast each speed talks: syllables a second of what would be heard
// (virtual time on the headless platform, pauses included) over three fixed
// sentences. The work is not timed; the counters are the result.
void SilabasPorSegundo(benchmark::State& state) {
  setenv("TALVEN_DIR", kDados.c_str(), 1);
  unsetenv("TALVEN_TECLAS");
  unsetenv("TALVEN_DIARIO");
  unsetenv("TALVEN_SOM");
  struct Frase {
    const char* texto;
    int silabas;
  };
  static const Frase kFrases[] = {
      {"computador amarelo", 8},
      {"o menino viu a bola amarela perto da casa do vizinho", 21},
      {"a palavra tinha sete letras e você acertou quatro", 18},
  };
  // The speed comes from the benchmark argument, 1 to 5.
  const int velocidade = int(state.range(0));
  auto plataforma = plataforma::CriarPlataformaNenhuma();
  frontend::Modulos m(*plataforma);
  frontend::FrontEnd& fala = m.fala;
  try {
    fala.SpeechStart(velocidade, "");
  } catch (const plataforma::FimDoPrograma&) {
    state.SkipWithError("a voz nao abriu");
    return;
  }
  std::vector<double> taxas;
  for (auto _ : state) {
    // Only the rates of the last iteration are reported.
    taxas.clear();
    for (const Frase& f : kFrases) {
      const uint64_t inicio = plataforma->relogio().AgoraMs();
      fala.SpeakText(plataforma::Utf8Para1252(f.texto));
      while (fala.IsSpeaking()) m.console.WaitMessage();
      // The duration is in virtual milliseconds from the headless clock. For example, 8 syllables
      // over 1600 ms give 8 × 1000 / 1600 = 5 syllables a second.
      taxas.push_back(f.silabas * 1000.0 / double(plataforma->relogio().AgoraMs() - inicio));
    }
  }
  double soma = 0;
  for (size_t i = 0; i < taxas.size(); ++i) {
    state.counters["frase" + std::to_string(i + 1)] = taxas[i];
    soma += taxas[i];
  }
  // Plain mean of the three sentence rates, not weighted by length.
  state.counters["media"] = soma / double(taxas.size());
  fala.SpeechFinish();
}
// Registers one benchmark per speed from 1 to 5, each run exactly once, since the counters and not
// the timing are the result.
BENCHMARK(SilabasPorSegundo)->DenseRange(1, 5)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
