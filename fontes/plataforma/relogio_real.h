// The steady clock of the real platforms (the window and the terminal).
#pragma once

#include <chrono>
#include <functional>

#include "plataforma/plataforma.h"

namespace plataforma {

class RelogioReal final : public Relogio {
 public:
  // antesDeDormir runs before every sleep: the screen shows what was drawn
  // before the program pauses.
  explicit RelogioReal(std::function<void()> antesDeDormir) : antesDeDormir_(std::move(antesDeDormir)) {}

  void Dormir(uint32_t ms) override;
  uint64_t AgoraMs() const override;
  uint64_t HoraDoDiaMs() const override;

 private:
  std::function<void()> antesDeDormir_;
  const std::chrono::steady_clock::time_point inicio_ = std::chrono::steady_clock::now();
};

}  // namespace plataforma
