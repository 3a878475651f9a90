// Benchmark of the synthesizer library on the build's voice: phrases of
// phoneme lines written line by line and read as a program would, and the
// real-time factor (seconds of speech made per second of work).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "mbrola.h"

namespace {

// A ten-word sentence with the engine's kind of melody: "o jogo da forca
// tem palavras que a gente conhece bem".
const std::vector<std::string> kFrase = {
    "_ 50",  "u 70 50 125", "j 80",  "o 130 80 165", "g 60",   "u 80 50 120", "d 50",  "@ 80 50 115",
    "f 80",  "o 140 80 155", "r2 60", "k 70",  "@ 120 50 110", "t 60",  "en 120 80 150", "m2 60 50 120",
    "p 70",  "a 80 50 120", "l 60",  "a 130 80 160", "v 60",  "r 40",  "@ 80",  "s2 90 50 110",
    "k 60",  "i 70 50 115", "a 80 50 115", "j 70",  "en 130 80 155", "t 60",  "i 80 50 110", "k 70",
    "o 80 50 115", "n 60",  "ee 140 80 150", "s 90",  "i 80 50 110", "b 60",  "en 150 80 140",
    "m2 80 50 100", "_ 150"};

void RealTimeFactor(benchmark::State& state) {
  if (init_MBR(const_cast<char*>(MIRTALAN_VOZ)) < 0) {
    state.SkipWithError("a voz nao abriu");
    return;
  }
  std::vector<std::string> linhas;
  for (const std::string& l : kFrase) linhas.push_back(l + "\r\n");
  short buffer[16000];
  size_t amostras = 0;
  for (auto _ : state) {
    reset_MBR();
    for (std::string& l : linhas) {
      write_MBR(l.data());
      for (int n; (n = read_MBR(buffer, 16000)) > 0;) amostras += size_t(n);
    }
    flush_MBR();
    for (int n; (n = read_MBR(buffer, 16000)) > 0;) amostras += size_t(n);
  }
  close_MBR();
  // Seconds of speech per second of work: the real-time factor.
  state.counters["tempo_real"] = benchmark::Counter(double(amostras) / 16000, benchmark::Counter::kIsRate);
}
BENCHMARK(RealTimeFactor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
