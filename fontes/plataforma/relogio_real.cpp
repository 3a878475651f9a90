// The steady clock, and the local time of day for the random seed.
#include "plataforma/relogio_real.h"

#include <ctime>
#include <thread>

namespace plataforma {

void RelogioReal::Dormir(uint32_t ms) {
  // The callback runs before the real sleep, so the screen shows what was drawn before the pause.
  if (antesDeDormir_) antesDeDormir_();
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Counts from inicio_, taken when the clock was constructed.
uint64_t RelogioReal::AgoraMs() const {
  return uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio_).count());
}

// Local hour, minute and second in milliseconds plus the system clock's millisecond, e.g.
// 13:05:09.250 gives (13*3600+5*60+9)*1000+250 = 47109250.
uint64_t RelogioReal::HoraDoDiaMs() const {
  auto agora = std::chrono::system_clock::now();
  std::time_t segundos = std::chrono::system_clock::to_time_t(agora);
  std::tm local{};
  localtime_r(&segundos, &local);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count() % 1000;
  return (uint64_t(local.tm_hour) * 3600 + uint64_t(local.tm_min) * 60 + uint64_t(local.tm_sec)) * 1000 +
         uint64_t(ms);
}

}  // namespace plataforma
