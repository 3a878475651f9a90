// TD-PSOLA over the voice's diphones. Each phoneme is two half-phonemes: the
// right part of the diphone from the phoneme before, then the left part of
// the diphone to the phoneme after, each stretched to half the phoneme's
// duration. Output periods are laid one after the other on the output's
// time line, spaced by the melody where the voice is voiced and by the
// recording's own spacing where it is not; each takes the recorded period
// nearest to the point of the diphone that its time maps to, under a Hann
// window no wider than the periods around it. Lengthening repeats periods
// and shortening drops them; neighbouring windows overlap, so the change
// from one diphone to the next is a cross-fade over one period.
#include "sintese.h"

#include <algorithm>
#include <cmath>

#include "formato.h"

namespace mbrola {

namespace {

constexpr double kTaxa = formato::kTaxa;
// Phonemes kept waiting for a later pitch point before they are spoken with
// the last pitch known.
constexpr size_t kMaxEspera = 64;

}  // namespace

Sintese::Sintese(const Voz& voz) : voz_(voz) {
  silencio_ = size_t(std::find(voz.fonemas.begin(), voz.fonemas.end(), "_") - voz.fonemas.begin());
  Reiniciar();
}

void Sintese::Reiniciar() {
  anterior_ = silencio_;
  fila_.clear();
  melodia_.clear();
  fim_ = proximaMarca_ = 0;
  base_ = 0;
  acumulador_.clear();
  prontas_.clear();
}

bool Sintese::Acrescentar(size_t fonema, double ms, const std::vector<Ponto>& pontos, std::string* erro) {
  const size_t antes = fila_.empty() ? anterior_ : fila_.back().fonema;
  if (!semErro && voz_.Difone(antes, fonema) == nullptr) {
    if (erro) *erro = "difone ausente: " + voz_.fonemas[antes] + "-" + voz_.fonemas[fonema];
    return false;
  }
  const double duracao = ms * kTaxa / 1000;
  for (const Ponto& p : pontos) melodia_.push_back({fim_ + duracao * p.posicao / 100, p.altura});
  fila_.push_back({fonema, fim_, duracao});
  fim_ += duracao;
  while (PodeFalar()) {
    const Pendente p = fila_.front();
    fila_.pop_front();
    Falar(p, fila_.front().fonema);
  }
  return true;
}

// The first pending phoneme can be spoken once the next one is known and
// the melody is known past its end (or has waited long enough).
bool Sintese::PodeFalar() const {
  if (fila_.size() < 2) return false;
  if (fila_.size() > kMaxEspera) return true;
  const Pendente& p = fila_.front();
  return !melodia_.empty() && melodia_.back().tempo >= p.inicio + p.duracao;
}

void Sintese::Descarregar() {
  while (!fila_.empty()) {
    const Pendente p = fila_.front();
    fila_.pop_front();
    Falar(p, fila_.empty() ? silencio_ : fila_.front().fonema);
  }
  // The text ends exactly where its last phoneme does: what the last
  // windows spill past it is dropped.
  const long fim = std::lround(fim_);
  Entregar(fim);
  acumulador_.clear();
  base_ = fim;
  proximaMarca_ = fim_;
  melodia_.clear();
  anterior_ = silencio_;
}

void Sintese::Falar(const Pendente& p, size_t proximo) {
  const double meio = p.inicio + p.duracao / 2, fim = p.inicio + p.duracao;
  const DifoneLido* esquerdo = voz_.Difone(anterior_, p.fonema);
  const DifoneLido* direito = voz_.Difone(p.fonema, proximo);
  if (esquerdo) Segmento(esquerdo, esquerdo->meio, esquerdo->fim, p.inicio, meio);
  else Segmento(nullptr, 0, 0, p.inicio, meio);
  if (direito) Segmento(direito, direito->inicio, direito->meio, meio, fim);
  else Segmento(nullptr, 0, 0, meio, fim);
  anterior_ = p.fonema;
  // No later period reaches further back than the widest window.
  Entregar(long(std::floor(proximaMarca_)) - long(voz_.maiorPeriodo) - 1);
  // Pitch points behind the output are no longer needed, but the last one
  // before it still is.
  while (melodia_.size() >= 2 && melodia_[1].tempo <= proximaMarca_) melodia_.pop_front();
}

// Output time [t0, t1) from the diphone's samples [de, ate); a missing
// diphone (d null) is silence.
void Sintese::Segmento(const DifoneLido* d, double de, double ate, double t0, double t1) {
  if (t1 <= t0) return;
  while (proximaMarca_ < t1) {
    const double t = proximaMarca_;
    if (d == nullptr) {
      proximaMarca_ += kTaxa / voz_.altura;
      continue;
    }
    Periodo(*d, de + (t - t0) / (t1 - t0) * (ate - de), t);
  }
}

// Adds the recorded period nearest to `analise` (a sample of the diphone)
// centred at output time t, and moves the next mark on.
void Sintese::Periodo(const DifoneLido& d, double analise, double t) {
  const uint32_t* marcas = voz_.marcas.data() + d.marca;
  const uint32_t n = d.marcas;
  const uint32_t* k = std::lower_bound(marcas, marcas + n, uint32_t(std::max(0.0, analise)));
  if (k == marcas + n || (k > marcas && analise - k[-1] < *k - analise)) --k;
  const size_t i = size_t(k - marcas);
  const long m = marcas[i];
  const long antes = i > 0 ? m - long(marcas[i - 1]) : long(marcas[i + 1]) - m;
  const long depois = i + 1 < n ? long(marcas[i + 1]) - m : antes;
  const bool vozeada = voz_.vozeadas[d.marca + i];
  const double espaco = vozeada ? kTaxa / Altura(t) : 0.5 * double(antes + depois);
  const long esquerda = std::min({antes, long(espaco), m});
  const long direita = std::min({depois, long(espaco), long(d.amostras) - 1 - m});

  // A window may not reach samples already handed out (only the first
  // period after a flush could): its left end is cut there.
  const long centro = std::lround(t);
  const long inicio = std::max(centro - esquerda, base_);
  const long fim = centro + direita;
  if (fim >= inicio) {
    if (size_t(fim - base_) >= acumulador_.size()) acumulador_.resize(size_t(fim - base_) + 1, 0.0f);
    const float* x = voz_.amostras.data() + d.amostra + m;
    float* y = acumulador_.data() + (centro - base_);
    const float* we = Janela(esquerda);
    const float* wd = Janela(direita);
    for (long j = inicio - centro; j < 0; ++j) y[j] += x[j] * we[-j];
    for (long j = 0; j <= fim - centro; ++j) y[j] += x[j] * wd[j];
  }
  proximaMarca_ += std::max(espaco, 1.0);
}

// Half a Hann window of `largura` samples past its centre, made once per
// width.
const float* Sintese::Janela(long largura) {
  if (size_t(largura) >= janelas_.size()) janelas_.resize(size_t(largura) + 1);
  std::vector<float>& w = janelas_[size_t(largura)];
  if (w.empty()) {
    w.resize(size_t(largura) + 1);
    for (long j = 0; j <= largura; ++j) w[size_t(j)] = float(0.5 + 0.5 * std::cos(M_PI * double(j) / double(largura + 1)));
  }
  return w.data();
}

// The melody at output time t: straight lines between the pitch points, flat
// before the first and after the last, the voice's own pitch with none.
double Sintese::Altura(double t) {
  if (melodia_.empty()) return voz_.altura;
  if (t <= melodia_.front().tempo) return melodia_.front().altura;
  for (size_t i = 1; i < melodia_.size(); ++i) {
    const PontoNoTempo& a = melodia_[i - 1];
    const PontoNoTempo& b = melodia_[i];
    if (t <= b.tempo)
      return b.tempo > a.tempo ? a.altura + (b.altura - a.altura) * (t - a.tempo) / (b.tempo - a.tempo) : b.altura;
  }
  return melodia_.back().altura;
}

// Samples before time `ate` are final: they go to the ready queue.
void Sintese::Entregar(long ate) {
  if (ate <= base_) return;
  const size_t n = size_t(ate - base_);
  if (acumulador_.size() < n) acumulador_.resize(n, 0.0f);
  prontas_.insert(prontas_.end(), acumulador_.begin(), acumulador_.begin() + long(n));
  acumulador_.erase(acumulador_.begin(), acumulador_.begin() + long(n));
  base_ = ate;
}

size_t Sintese::Tirar(float* destino, size_t maximo) {
  const size_t n = std::min(maximo, prontas_.size());
  std::copy_n(prontas_.begin(), n, destino);
  prontas_.erase(prontas_.begin(), prontas_.begin() + long(n));
  return n;
}

}  // namespace mbrola
