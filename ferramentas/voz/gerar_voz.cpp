// Build-time generator of the synthesizer library's voice and of the
// engine's diphone list.
//
// Every ordered pair of our phonemes (the pause included, on either side,
// and a pause after a pause) is a diphone. Each is spoken by espeak-ng's
// Brazilian Portuguese voice from phoneme input, in a carrier made of the
// pair between neutral neighbours, at one flat pitch with the reproducible
// variant; the samples are brought to 16 kHz, pitch marks are laid on the
// glottal grid (the flat pitch's period, its phase fitted to the waveform of
// each voiced stretch), and the diphone is cut from the centre of its first
// phoneme to the centre of its second, centres refined on the signal: a
// voiced centre moves to its nearest mark, a stop's centre is the end of its
// closure.
//
//   gerar_voz DIR_SAIDA
//       writes DIR_SAIDA/mirvoz (the voice) and DIR_SAIDA/portug.dfn (one
//       line "a-b" per diphone the voice holds)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "espeak_br.h"
#include "formato.h"

namespace {

namespace fs = std::filesystem;
namespace fmt = mbrola::formato;

constexpr const char* kNomeVoz = "mirvoz";
constexpr int kTaxa = int(fmt::kTaxa);

// Our phonemes (the names the engine's rules write) and the espeak-ng
// phonemes that say them. `antesDeI` is what espeak-ng says instead before
// i and in, where the south-east's t and d are affricates.
struct Fonema {
  std::string_view nosso, espeak, antesDeI;
  bool vogal, vozeado, oclusiva;
};
constexpr Fonema kFonemas[] = {
    {"_", "", "", false, false, false},        // pause: digital silence
    {"a", "a", "", true, true, false},         // open a of "pá"
    {"@", "&", "", true, true, false},         // central a of "cama", unstressed a
    {"b", "b", "", false, true, true},         //
    {"d", "d", "dZ", false, true, true},       // "dia" is [dʒia]
    {"e", "e", "", true, true, false},         // closed e of "ele"
    {"ee", "E", "", true, true, false},        // open e of "café"
    {"en", "e~", "", true, true, false},       // nasal e of "tempo"
    {"f", "f", "", false, false, false},       //
    {"g", "g", "", false, true, true},         //
    {"h", "x", "", false, false, false},       // guttural r of "rato", "carro"
    {"i", "i", "", true, true, false},         //
    {"in", "i~", "", true, true, false},       // nasal i of "fim"
    {"j", "Z", "", false, true, false},        // j of "janela"
    {"k", "k", "", false, false, true},        //
    {"l", "l", "", false, true, false},        //
    {"lh", "l^", "", false, true, false},      // palatal l of "filho"
    {"m", "m", "", false, true, false},        //
    {"m2", "N", "", false, true, false},       // final nasal glide of "bem", "falam"
    {"n", "n", "", false, true, false},        //
    {"nh", "n^", "", false, true, false},      // palatal n of "ninho"
    {"o", "o", "", true, true, false},         // closed o of "ovo"
    {"on", "o~", "", true, true, false},       // nasal o of "som"
    {"oo", "O", "", true, true, false},        // open o of "avó"
    {"p", "p", "", false, false, true},        //
    {"r", "*", "", false, true, false},        // tap of "caro"
    {"r2", "r", "", false, true, false},       // word-final r, espeak-ng's coda r
    {"rr", "x", "", false, false, false},      // the trill variant, said like h
    {"s", "s", "", false, false, false},       //
    {"s2", "s", "", false, false, false},      // word-final s
    {"t", "t", "tS", false, false, true},      // "tia" is [tʃia]
    {"u", "u", "", true, true, false},         //
    {"un", "u~", "", true, true, false},       // nasal u of "um"
    {"v", "v", "", false, true, false},        //
    {"w", "w", "", false, true, false},        // glide of "mau"
    {"x", "S", "", false, false, false},       // x of "chave"
    {"y", "j", "", false, true, false},        // glide of "pai"
    {"z", "z", "", false, true, false},        //
};
constexpr size_t kNumFonemas = std::size(kFonemas);

// One flat pitch for every carrier, so that all diphones have the same
// period and join evenly; espeak-ng's altura 70 is about 111 Hz.
const espeak_br::Ajustes kVoz = {.variante = "mirvoz",
                                 .palavrasPorMinuto = 150,
                                 .altura = 70,
                                 .entonacao = 0,
                                 .eventosDeFonema = true};

// espeak-ng's level raised by 3 dB, so that the engine's words sound as loud
// as the game's recordings (which are peak-normalised). The few peaks that
// would then pass 85% of full scale, at vowel onsets after a pause, are
// bent smoothly towards full scale instead of clipping: one curve for every
// diphone, so the same vowel meets itself at a join with the same shape.
constexpr double kGanho = 1.41;
constexpr double kJoelho = 0.85;

double Limitar(double x) {
  const double a = std::fabs(x);
  if (a <= kJoelho) return x;
  return std::copysign(kJoelho + (1 - kJoelho) * std::tanh((a - kJoelho) / (1 - kJoelho)), x);
}

constexpr size_t kPausa = kTaxa / 10;         // silence around a carrier with a pause
constexpr size_t kFechamento = kTaxa * 40 / 1000;  // longest closure before a stop's burst
constexpr size_t kDescida = kTaxa * 10 / 1000;     // fade into a pause
constexpr size_t kSubida = kTaxa * 2 / 1000;       // fade out of a pause

bool Pausa(const Fonema& f) { return f.nosso == "_"; }
bool AntesDeI(const Fonema& f) { return f.nosso == "i" || f.nosso == "in"; }

// A carrier: the espeak-ng phonemes, and which of them are our pair.
struct Portador {
  std::vector<std::string> fonemas;
  std::vector<const Fonema*> nossos;  // our phoneme of each, nullptr for a neighbour
  size_t a = 0, b = 0;                 // indexes of the pair's phonemes (when not a pause)
};

// The pair with a neighbour on each side that is not a pause: a consonant
// is spoken after or before the vowel a, a vowel after or before t.
Portador Montar(const Fonema& a, const Fonema& b) {
  Portador p;
  auto por = [&](std::string_view e, const Fonema* f) {
    p.fonemas.emplace_back(e);
    p.nossos.push_back(f);
  };
  if (!Pausa(a)) {
    por(a.vogal ? "t" : "a", nullptr);
    p.a = p.fonemas.size();
    por(AntesDeI(b) && !a.antesDeI.empty() ? a.antesDeI : a.espeak, &a);
  }
  if (!Pausa(b)) {
    p.b = p.fonemas.size();
    por(b.espeak, &b);
    por(b.vogal ? "t" : "a", nullptr);
  }
  return p;
}

// espeak-ng's phoneme input. Names are read greedily, so "%" (an unstressed
// syllable mark) keeps two consonants apart: t then x would be read as tS.
std::string Entrada(const Portador& p) {
  std::string s = "[[";
  auto consoante = [](const std::string& e) { return std::string_view("aeiouE&O").find(e[0]) == std::string::npos; };
  for (size_t i = 0; i < p.fonemas.size(); ++i) {
    if (i > 0 && consoante(p.fonemas[i - 1]) && consoante(p.fonemas[i])) s += "%";
    s += p.fonemas[i];
  }
  return s + "]]";
}

// Where each phoneme of the carrier begins and ends, at 16 kHz, in samples
// of the utterance.
struct Trecho {
  size_t inicio, fim;
};

std::vector<Trecho> Trechos(const Portador& p, const espeak_br::Fala& fala, int taxa) {
  std::vector<std::string> ditos;
  std::vector<size_t> inicios;
  std::optional<size_t> pausa;
  for (const espeak_br::Evento& e : fala.eventos) {
    if (e.nome.starts_with("_")) {
      if (!ditos.empty() && !pausa) pausa = e.amostra;
      continue;
    }
    if (pausa) break;
    if (e.nome == ";") continue;  // a transition of the vowel before it
    ditos.push_back(e.nome);
    inicios.push_back(e.amostra);
  }
  if (ditos != p.fonemas) throw std::runtime_error("espeak-ng nao disse o que foi pedido: " + Entrada(p));
  auto em16 = [&](size_t s) { return size_t(std::llround(double(s) * kTaxa / taxa)); };
  std::vector<Trecho> t;
  for (size_t i = 0; i < inicios.size(); ++i) {
    const size_t fim = i + 1 < inicios.size() ? inicios[i + 1] : pausa.value_or(fala.amostras.size());
    t.push_back({em16(inicios[i]), em16(fim)});
  }
  return t;
}

// The period of the flat pitch, in 16 kHz samples (fractional), from the
// autocorrelation of a long vowel, refined between lags by a parabola.
double Periodo(espeak_br::Voz& voz) {
  const std::vector<float> x = espeak_br::Reamostrar(voz.Falar("[[a:a:]]").amostras, voz.Taxa(), kTaxa);
  const size_t de = x.size() / 4, n = x.size() / 2;
  auto r = [&](size_t lag) {
    double s = 0;
    for (size_t i = de; i < de + n; ++i) s += double(x[i]) * x[i + lag];
    return s;
  };
  size_t melhor = 0;
  double valor = -1e30;
  for (size_t lag = kTaxa / 400; lag <= kTaxa / 60; ++lag)
    if (double v = r(lag); v > valor) valor = v, melhor = lag;
  // The first lag near the best (the best can be two periods).
  for (size_t lag = kTaxa / 400; lag < melhor; ++lag) {
    if (r(lag) > 0.9 * valor && r(lag) >= r(lag - 1) && r(lag) >= r(lag + 1)) {
      melhor = lag;
      break;
    }
  }
  const double a = r(melhor - 1), b = r(melhor), c = r(melhor + 1);
  return double(melhor) + 0.5 * (a - c) / (a - 2 * b + c);
}

struct Marcas {
  std::vector<uint32_t> posicoes;
  std::vector<bool> vozeadas;
};

// The glottal grid over the whole utterance: marks one period apart
// everywhere, the grid's phase taken again in each voiced stretch from its
// waveform (the phase whose marks sum the highest samples). espeak-ng's
// flat pitch is exactly periodic, so the marks stay on the grid: moving
// each to its own peak only adds jitter to the output's periods.
Marcas Grade(const std::vector<float>& x, const std::vector<Trecho>& vozeados, double periodo) {
  Marcas m;
  double proxima = 0;
  auto lancar = [&](double ate, bool vozeada) {
    for (; proxima < ate; proxima += periodo) {
      const size_t p = size_t(std::lround(proxima));
      if (p >= x.size()) return;
      if (!m.posicoes.empty() && p <= m.posicoes.back()) continue;
      m.posicoes.push_back(uint32_t(p));
      m.vozeadas.push_back(vozeada);
    }
  };
  for (const Trecho& t : vozeados) {
    lancar(double(t.inicio), false);
    double fase = 0, melhor = -1e30;
    for (double f = 0; f < periodo; f += 1) {
      double s = 0;
      for (double p = double(t.inicio) + f; p < double(t.fim); p += periodo) s += x[size_t(std::lround(p))];
      if (s > melhor) melhor = s, fase = f;
    }
    // The first mark of the stretch keeps at least half a period from the
    // last one before it.
    proxima = double(t.inicio) + fase;
    if (!m.posicoes.empty())
      while (proxima < double(m.posicoes.back()) + periodo / 2) proxima += periodo;
    lancar(double(t.fim), true);
  }
  lancar(double(x.size()), false);
  return m;
}

// A pause after a pause: silence on the grid.
fmt::Difone Silencio(double periodo) {
  fmt::Difone d;
  d.amostras.assign(2 * kPausa, 0);
  for (double m = 0; m < double(2 * kPausa); m += periodo) d.marcas.push_back({uint32_t(std::lround(m)), false});
  d.inicio = uint32_t(kPausa / 2);
  d.meio = uint32_t(kPausa);
  d.fim = uint32_t(3 * kPausa / 2);
  return d;
}

// A carrier as spoken, at 16 kHz: its samples, where each of its phonemes
// lies, and where the speech ends.
struct Gravacao {
  std::vector<float> x;
  std::vector<Trecho> trechos;
  size_t fimDaFala = 0;
};

// Speaks the carrier, with a pause's worth of real silence padded on each
// side; before a pause the speech fades into it.
Gravacao Dizer(espeak_br::Voz& voz, const Portador& p, bool pausaDepois) {
  const espeak_br::Fala fala = voz.Falar(Entrada(p));
  Gravacao g;
  g.trechos = Trechos(p, fala, voz.Taxa());
  g.x = espeak_br::Reamostrar(fala.amostras, voz.Taxa(), kTaxa);
  std::vector<float>& x = g.x;
  size_t fimDaFala = g.trechos.back().fim;
  x.resize(std::min(x.size(), fimDaFala + (pausaDepois ? 0 : kPausa)));
  x.insert(x.begin(), kPausa, 0.0f);
  for (Trecho& k : g.trechos) k.inicio += kPausa, k.fim += kPausa;
  fimDaFala += kPausa;
  x.resize(fimDaFala + kPausa, 0.0f);
  if (pausaDepois) {
    for (size_t i = 0; i < kDescida; ++i) x[fimDaFala - kDescida + i] *= float(kDescida - i) / kDescida;
    std::fill(x.begin() + long(fimDaFala), x.end(), 0.0f);
  }
  g.fimDaFala = fimDaFala;
  return g;
}

// The closure of a stop lies at the end of the phoneme before it.
size_t Fechamento(const Trecho& k) { return std::min(kFechamento, (k.fim - k.inicio) / 2); }

size_t AntesDaOclusiva(const Portador& p, const std::vector<Trecho>& t, size_t i) {
  return i + 1 < t.size() && p.nossos[i + 1] && p.nossos[i + 1]->oclusiva ? Fechamento(t[i]) : 0;
}

// The voiced stretches of the carrier, neighbours joined, closures left out.
std::vector<Trecho> Vozeados(const Portador& p, const std::vector<Trecho>& t) {
  std::vector<Trecho> vozeados;
  for (size_t i = 0; i < t.size(); ++i) {
    const bool v = p.nossos[i] ? p.nossos[i]->vozeado : std::string_view("aeiouE&O").find(p.fonemas[i][0]) != std::string::npos;
    const Trecho k{t[i].inicio, t[i].fim - AntesDaOclusiva(p, t, i)};
    if (!v || k.fim <= k.inicio) continue;
    if (!vozeados.empty() && vozeados.back().fim == k.inicio) vozeados.back().fim = k.fim;
    else vozeados.push_back(k);
  }
  return vozeados;
}

size_t MarcaMaisProxima(const Marcas& m, size_t s) {
  auto it = std::lower_bound(m.posicoes.begin(), m.posicoes.end(), uint32_t(s));
  if (it == m.posicoes.end() || (it != m.posicoes.begin() && s - it[-1] < *it - s)) --it;
  return size_t(*it);
}

// A phoneme's centre: a stop's is the end of its closure, a voiced one's
// the mark nearest the middle of the phoneme (closure before a stop left
// out).
size_t Centro(const Fonema& f, size_t i, const Portador& p, const std::vector<Trecho>& t, const Marcas& m) {
  if (f.oclusiva) return t[i].inicio;
  const size_t meio = (t[i].inicio + t[i].fim - AntesDaOclusiva(p, t, i)) / 2;
  return f.vozeado ? MarcaMaisProxima(m, meio) : meio;
}

// Where the diphone begins, where its second phoneme begins (its closure,
// for a stop), and where it ends, in samples of the carrier.
struct Cortes {
  size_t inicio, meio, fim;
};

Cortes Cortar(const Fonema& a, const Fonema& b, const Portador& p, const Gravacao& g, const Marcas& m) {
  const std::vector<Trecho>& t = g.trechos;
  Cortes c;
  c.inicio = Pausa(a) ? kPausa / 2 : Centro(a, p.a, p, t, m);
  c.fim = Pausa(b) ? g.fimDaFala + kPausa / 2 : Centro(b, p.b, p, t, m);
  if (Pausa(b)) c.meio = g.fimDaFala;
  else if (b.oclusiva) c.meio = t[p.b].inicio - (p.b > 0 ? Fechamento(t[p.b - 1]) : 0);
  else c.meio = t[p.b].inicio;
  c.meio = std::clamp(c.meio, c.inicio, c.fim);
  return c;
}

// After a pause nothing of the carrier before the pair is heard.
void SilenciarAntes(std::vector<float>& x, size_t meio) {
  const size_t de = std::max(meio, kSubida) - kSubida;
  std::fill(x.begin(), x.begin() + long(de), 0.0f);
  for (size_t i = 0; i < kSubida && de + i < x.size(); ++i) x[de + i] *= float(i) / kSubida;
}

// The diphone's samples at the voice's level, with two periods of margin on
// each side that give every window its samples, and its marks and cuts.
fmt::Difone Recortar(const std::vector<float>& x, const Marcas& marcas, const Cortes& c, double periodo) {
  fmt::Difone d;
  const size_t margem = size_t(2 * periodo);
  const size_t de = c.inicio >= margem ? c.inicio - margem : 0;
  const size_t ate = std::min(x.size(), c.fim + margem + 1);
  for (size_t i = de; i < ate; ++i) {
    d.amostras.push_back(int16_t(std::lround(Limitar(x[i] * kGanho) * 32767.0)));
  }
  for (size_t k = 0; k < marcas.posicoes.size(); ++k)
    if (marcas.posicoes[k] >= de && marcas.posicoes[k] < ate)
      d.marcas.push_back({uint32_t(marcas.posicoes[k] - de), bool(marcas.vozeadas[k])});
  d.inicio = uint32_t(c.inicio - de);
  d.meio = uint32_t(c.meio - de);
  d.fim = uint32_t(c.fim - de);
  return d;
}

// A diphone with at least one phoneme: spoken in its carrier, marked on
// the glottal grid, cut.
fmt::Difone Falado(espeak_br::Voz& voz, const Fonema& a, const Fonema& b, double periodo) {
  const Portador p = Montar(a, b);
  Gravacao g = Dizer(voz, p, Pausa(b));
  const Marcas marcas = Grade(g.x, Vozeados(p, g.trechos), periodo);
  const Cortes c = Cortar(a, b, p, g, marcas);
  if (Pausa(a)) SilenciarAntes(g.x, c.meio);
  fmt::Difone d = Recortar(g.x, marcas, c, periodo);
  if (d.marcas.size() < 2 || d.marcas.front().posicao > d.inicio || d.marcas.back().posicao < d.fim)
    throw std::runtime_error("marcas nao cobrem o difone " + std::string(a.nosso) + "-" + std::string(b.nosso));
  return d;
}

// Speaks one diphone and cuts it.
fmt::Difone Difone(espeak_br::Voz& voz, size_t ia, size_t ib, double periodo) {
  const Fonema& a = kFonemas[ia];
  const Fonema& b = kFonemas[ib];
  fmt::Difone d = Pausa(a) && Pausa(b) ? Silencio(periodo) : Falado(voz, a, b, periodo);
  d.esquerdo = uint16_t(ia);
  d.direito = uint16_t(ib);
  return d;
}

void Gravar(const fs::path& caminho, const std::string& conteudo) {
  // Written aside and renamed, so that a failed run leaves no half file that
  // the build would take for finished.
  fs::path temporario = caminho;
  temporario += ".tmp";
  {
    std::ofstream f(temporario, std::ios::binary | std::ios::trunc);
    f.write(conteudo.data(), std::streamsize(conteudo.size()));
    if (!f) throw std::runtime_error("nao gravei " + temporario.string());
  }
  fs::rename(temporario, caminho);
}

int Executar(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: gerar_voz DIR_SAIDA\n");
    return 2;
  }
  const auto relogio = std::chrono::steady_clock::now();
  const fs::path saida = argv[1];
  espeak_br::Voz voz(kVoz);
  const double periodo = Periodo(voz);

  fmt::Voz v;
  v.altura = uint32_t(std::lround(kTaxa / periodo));
  for (const Fonema& f : kFonemas) v.fonemas.push_back({std::string(f.nosso), f.vozeado});
  std::string dfn;
  for (size_t a = 0; a < kNumFonemas; ++a) {
    for (size_t b = 0; b < kNumFonemas; ++b) {
      v.difones.push_back(Difone(voz, a, b, periodo));
      dfn += std::string(kFonemas[a].nosso) + "-" + std::string(kFonemas[b].nosso) + "\n";
    }
  }
  // The build must give the same bytes every time.
  for (const fmt::Difone* d : {&v.difones.front(), &v.difones.back()}) {
    const fmt::Difone outra = Difone(voz, d->esquerdo, d->direito, periodo);
    if (outra.amostras != d->amostras) throw std::runtime_error("espeak-ng nao repete um difone: a voz nao e reproduzivel");
  }
  v.info = std::string(kNomeVoz) +
           ": voz brasileira do Mirtalan, difones gerados do espeak-ng\n"
           "portugues do Brasil, fala do sudeste";
  fs::create_directories(saida);
  Gravar(saida / kNomeVoz, fmt::Escrever(v));
  Gravar(saida / "portug.dfn", dfn);

  size_t amostras = 0;
  for (const fmt::Difone& d : v.difones) amostras += d.amostras.size();
  const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - relogio).count();
  std::printf("gerar_voz: %zu fonemas, %zu difones, %zu amostras, altura %u Hz (periodo %.2f), %.1f s\n",
              v.fonemas.size(), v.difones.size(), amostras, v.altura, periodo, segundos);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Executar(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gerar_voz: %s\n", e.what());
    return 1;
  }
}
