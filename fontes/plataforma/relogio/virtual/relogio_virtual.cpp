// The virtual clock and its agenda.
#include "plataforma/relogio/virtual/relogio_virtual.h"

#include "plataforma/implementacoes.h"

namespace plataforma {

// Waits first for any thread still computing samples, so they read the time the pause began; the
// pause then advances in microseconds, e.g. 250 ms adds 250000.
void RelogioVirtual::Dormir(uint32_t ms) {
  if (antesDeDormir_) antesDeDormir_();
  AguardarProducao();
  agora_ += uint64_t(ms) * 1000;
}

void RelogioVirtual::EntregarVencidos() {
  for (Agendado* a : agenda_) a->Vencer();
}

// False when no entry in the agenda has a next moment; otherwise jumps to the earliest one and
// hands over everything due then.
bool RelogioVirtual::AvancarAoProximo() {
  std::optional<uint64_t> proximo = ProximoUs();
  if (!proximo) return false;
  AvancarAteUs(*proximo);
  EntregarVencidos();
  return true;
}

std::optional<uint64_t> RelogioVirtual::ProximoUs() {
  AguardarProducao();
  std::optional<uint64_t> proximo;
  for (Agendado* a : agenda_)
    if (std::optional<uint64_t> t = a->ProximoUs(); t && (!proximo || *t < *proximo)) proximo = t;
  return proximo;
}

// The clock never goes back: a t at or before now leaves it unchanged.
void RelogioVirtual::AvancarAteUs(uint64_t t) {
  AguardarProducao();
  if (t > agora_) agora_ = t;
}

void RelogioVirtual::ComecarProducao() {
  std::lock_guard trava(mutex_);
  ++produzindo_;
}

void RelogioVirtual::TerminarProducao() {
  std::lock_guard trava(mutex_);
  // The count never drops below zero, so an unmatched TerminarProducao is ignored.
  if (produzindo_ > 0 && --produzindo_ == 0) fimDaProducao_.notify_all();
}

// Blocks the caller until every ComecarProducao has had its TerminarProducao.
void RelogioVirtual::AguardarProducao() {
  std::unique_lock trava(mutex_);
  fimDaProducao_.wait(trava, [this] { return produzindo_ == 0; });
}

std::unique_ptr<Relogio> CriarRelogioVirtual(std::function<void()> antesDeDormir) {
  return std::make_unique<RelogioVirtual>(std::move(antesDeDormir));
}

}  // namespace plataforma
