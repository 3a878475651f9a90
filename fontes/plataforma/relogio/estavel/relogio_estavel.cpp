// The steady clock: a pause is a real sleep, and the time of day is the
// local one, for the random seed.
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

#include "plataforma/implementacoes.h"

namespace plataforma {
namespace {

class RelogioEstavel final : public Relogio {
 public:
  explicit RelogioEstavel(std::function<void()> antesDeDormir) : antesDeDormir_(std::move(antesDeDormir)) {}

  // The screen shows what was drawn before the program pauses.
  void Dormir(uint32_t ms) override {
    if (antesDeDormir_) antesDeDormir_();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  uint64_t AgoraMs() const override {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio_).count());
  }

  uint64_t HoraDoDiaMs() const override {
    auto agora = std::chrono::system_clock::now();
    std::time_t segundos = std::chrono::system_clock::to_time_t(agora);
    std::tm local{};
    localtime_r(&segundos, &local);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count() % 1000;
    return (uint64_t(local.tm_hour) * 3600 + uint64_t(local.tm_min) * 60 + uint64_t(local.tm_sec)) * 1000 +
           uint64_t(ms);
  }

 private:
  std::function<void()> antesDeDormir_;
  const std::chrono::steady_clock::time_point inicio_ = std::chrono::steady_clock::now();
};

}  // namespace

std::unique_ptr<Relogio> CriarRelogioEstavel(std::function<void()> antesDeDormir) {
  return std::make_unique<RelogioEstavel>(std::move(antesDeDormir));
}

}  // namespace plataforma
