/*
 * Builds a private espeak-ng data tree in a temporary directory and runs synchronous synthesis on
 * it. The tree links every system entry except voices/!v, and a variant file written there turns
 * flutter off. Voz owns the directory through DiretorioTemporario, so the tree exists before
 * espeak_Initialize reads it and is removed only after espeak_Terminate has run in the destructor
 * body. Falar passes its Fala to espeak_Synth as user data, and Receber appends samples and
 * phoneme events to it. Fonemas captures the phoneme trace of such a synthesis in memory, and
 * Reamostrar changes the rate with soxr in one call.
 */
#include "espeak_br.h"

#include <espeak-ng/speak_lib.h>
#include <soxr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#ifndef ESPEAK_BR_DADOS
// Defining ESPEAK_BR_DADOS at build time replaces this default location of the system data.
#define ESPEAK_BR_DADOS "/usr/lib/x86_64-linux-gnu/espeak-ng-data"
#endif

namespace espeak_br {

namespace fs = std::filesystem;

namespace {

// raiz/espeak-ng-data links every file of the system data, except that
// voices/!v holds our variant alone.
void MontarDados(const fs::path& raiz, const std::string& variante) {
  const fs::path sistema = ESPEAK_BR_DADOS;
  const fs::path dados = raiz / "espeak-ng-data";
  // Creating voices/!v first makes dados and voices real directories, so the system voices are
  // linked one by one below them and our file never lands in the system tree.
  fs::create_directories(dados / "voices" / "!v");
  for (const auto& e : fs::directory_iterator(sistema)) {
    if (e.path().filename() == "voices") continue;
    // create_symlink throws when the name already exists, so raiz must be empty; mkdtemp in
    // DiretorioTemporario gives a fresh one.
    fs::create_symlink(e.path(), dados / e.path().filename());
  }
  // A system tree without voices/ still gets our variant.
  if (fs::exists(sistema / "voices")) {
    for (const auto& e : fs::directory_iterator(sistema / "voices")) {
      // The name !v is already our real directory, so linking the system's one would throw.
      if (e.path().filename() == "!v") continue;
      fs::create_symlink(e.path(), dados / "voices" / e.path().filename());
    }
  }
  std::ofstream arquivo(dados / "voices" / "!v" / variante);
  // The file is named after the variant, which is how "pt-br+variante" in the Voz constructor
  // finds it.
  arquivo << "language variant\nname " << variante << "\nflutter 0\n";
  if (!arquivo) throw std::runtime_error("nao gravei a variante da voz");
}

// espeak-ng's synthesis callback: the samples, and the phoneme events when
// the voice was started with them.
int Receber(short* wav, int n, espeak_EVENT* eventos) {
  // The Fala pointer given to espeak_Synth in Falar arrives as user_data on the first event.
  auto* fala = static_cast<Fala*>(eventos->user_data);
  // wav can be null, which adds no samples; dividing by 32768 maps -32768 to -1.0 and 16384 to
  // 0.5.
  for (int i = 0; wav != nullptr && i < n; ++i) fala->amostras.push_back(wav[i] / 32768.0f);
  for (espeak_EVENT* e = eventos; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
    if (e->type != espeakEVENT_PHONEME) continue;
    // The name is up to 8 bytes, not always terminated.
    char nome[9] = {};
    std::memcpy(nome, e->id.string, 8);
    fala->eventos.push_back({nome, static_cast<size_t>(e->sample)});
  }
  return 0;
}

}  // namespace

DiretorioTemporario::DiretorioTemporario(const fs::path& modelo) {
  std::string nome = modelo.string();
  // mkdtemp replaces the trailing XXXXXX inside nome's buffer, so caminho_ takes the name it
  // actually chose.
  if (mkdtemp(nome.data()) == nullptr) throw std::runtime_error("mkdtemp falhou em " + modelo.string());
  caminho_ = nome;
}

DiretorioTemporario::~DiretorioTemporario() {
  std::error_code erro;
  // The error_code overload keeps the destructor from throwing.
  fs::remove_all(caminho_, erro);
}

// The data directory is a member, so it is removed even when the voice
// fails to start.
Voz::Voz(const Ajustes& ajustes)
    : raiz_(fs::temp_directory_path() / ("espeak_" + ajustes.variante + ".XXXXXX")) {
  MontarDados(raiz_.Caminho(), ajustes.variante);
  // With DONT_EXIT, failures come back as return values instead of ending the process.
  int opcoes = espeakINITIALIZE_DONT_EXIT;
  if (ajustes.eventosDeFonema) opcoes |= espeakINITIALIZE_PHONEME_EVENTS;
  // In synchronous mode the samples reach Receber during espeak_Synth; the return value is the
  // sample rate in Hz, and a value of zero or below is a failure here.
  taxa_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, raiz_.Caminho().c_str(), opcoes);
  if (taxa_ <= 0) throw std::runtime_error("espeak-ng nao iniciou");
  espeak_SetSynthCallback(&Receber);
  const std::string nome = "pt-br+" + ajustes.variante;
  if (espeak_SetVoiceByName(nome.c_str()) != EE_OK) throw std::runtime_error("voz " + nome + " nao encontrada");
  espeak_SetParameter(espeakRATE, ajustes.palavrasPorMinuto, 0);
  espeak_SetParameter(espeakPITCH, ajustes.altura, 0);
  espeak_SetParameter(espeakRANGE, ajustes.entonacao, 0);
}

// Runs before the member raiz_ removes the data directory.
Voz::~Voz() { espeak_Terminate(); }

Fala Voz::Falar(const std::string& texto) {
  Fala fala;
  // The length counts the terminating nul. The synthesis is synchronous, so fala is complete when
  // the call returns.
  espeak_ERROR r = espeak_Synth(texto.c_str(), texto.size() + 1, 0, POS_CHARACTER, 0,
                                espeakCHARS_UTF8 | espeakPHONEMES, nullptr, &fala);
  if (r != EE_OK) throw std::runtime_error("espeak-ng falhou em: " + texto);
  return fala;
}

std::string Voz::Fonemas(const std::string& texto) {
  char* buffer = nullptr;
  size_t tamanho = 0;
  FILE* rastro = open_memstream(&buffer, &tamanho);
  if (rastro == nullptr) throw std::runtime_error("open_memstream falhou");
  // Tracing stays on only for this one synthesis, and it is switched off before the stream is
  // closed.
  espeak_SetPhonemeTrace(espeakPHONEMES_SHOW, rastro);
  Falar(texto);
  espeak_SetPhonemeTrace(0, nullptr);
  // Closing the stream makes buffer and tamanho final; open_memstream's buffer is then released
  // with free.
  std::fclose(rastro);
  std::string saida(buffer, tamanho);
  std::free(buffer);
  while (!saida.empty() && saida.back() == '\n') saida.pop_back();
  std::replace(saida.begin(), saida.end(), '\n', '|');
  return saida;
}

std::vector<float> Reamostrar(const std::vector<float>& entrada, int taxaEntrada, int taxaSaida) {
  // Equal rates return an unchanged copy.
  if (taxaEntrada == taxaSaida) return entrada;
  // Room for every output sample: the exact ratio, and a margin for soxr's
  // rounding (it writes no more than it is given room for).
  std::vector<float> saida(entrada.size() * static_cast<size_t>(taxaSaida) / static_cast<size_t>(taxaEntrada) + 64);
  size_t usados = 0, gerados = 0;
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  soxr_quality_spec_t qualidade = soxr_quality_spec(SOXR_HQ, 0);
  // One channel, with float32 interleaved input and output as set in io.
  soxr_error_t erro = soxr_oneshot(taxaEntrada, taxaSaida, 1, entrada.data(), entrada.size(), &usados,
                                   saida.data(), saida.size(), &gerados, &io, &qualidade, nullptr);
  if (erro != nullptr) throw std::runtime_error(std::string("soxr: ") + erro);
  // Shrinks to the count soxr actually wrote.
  saida.resize(gerados);
  return saida;
}

}  // namespace espeak_br
