// The virtual clock: a pause advances it at once, so a whole game runs in
// milliseconds. What has moments of its own on it (captured sound blocks
// that end) is entered in its agenda, and the screen moves the clock from
// one such moment to the next while it has no message to hand out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "plataforma/plataforma.h"

namespace plataforma {

class Agendado {
 public:
  // The next moment, in microseconds of the clock, if there is one.
  virtual std::optional<uint64_t> ProximoUs() = 0;
  // Hands over everything due by now.
  virtual void Vencer() = 0;

 protected:
  ~Agendado() = default;
};

// Kept in microseconds, so the ends of sound blocks fall where they should.
// Threads computing samples for the stream voice read it while the program's
// thread waits for them: time stands still while any is at work, so a
// voice's synthesis takes no virtual time and its pieces fall in the
// timeline where they would be heard.
class RelogioVirtual final : public Relogio {
 public:
  explicit RelogioVirtual(std::function<void()> antesDeDormir) : antesDeDormir_(std::move(antesDeDormir)) {}

  void Dormir(uint32_t ms) override;
  uint64_t AgoraMs() const override { return agora_ / 1000; }
  uint64_t HoraDoDiaMs() const override { return agora_ / 1000; }
  void EntregarVencidos() override;
  bool AvancarAoProximo() override;

  uint64_t AgoraUs() const { return agora_; }
  // The earliest moment in the agenda, once no thread is producing.
  std::optional<uint64_t> ProximoUs();
  void AvancarAteUs(uint64_t t);

  void Inscrever(Agendado& agendado) { agenda_.push_back(&agendado); }
  void Desinscrever(Agendado& agendado) { std::erase(agenda_, &agendado); }

  void ComecarProducao();
  void TerminarProducao();
  void AguardarProducao();

 private:
  std::function<void()> antesDeDormir_;
  std::atomic<uint64_t> agora_ = 0;
  std::vector<Agendado*> agenda_;
  std::mutex mutex_;
  std::condition_variable fimDaProducao_;
  int produzindo_ = 0;
};

}  // namespace plataforma
