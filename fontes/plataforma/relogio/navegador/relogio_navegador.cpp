// The browser's clock. A pause gives the browser its turn for that long, so
// the page keeps drawing and hearing keys while the game waits.
#include <emscripten.h>

#include "plataforma/implementacoes.h"
#include "plataforma/navegador/espera.h"

namespace plataforma {
namespace {

EM_JS(double, MsDesdeMeiaNoite, (), {
  const agora = new Date();
  return ((agora.getHours() * 60 + agora.getMinutes()) * 60 + agora.getSeconds()) * 1000 + agora.getMilliseconds();
});

class RelogioNavegador final : public Relogio {
 public:
  explicit RelogioNavegador(std::function<void()> antesDeDormir)
      : antesDeDormir_(std::move(antesDeDormir)), inicio_(emscripten_get_now()) {}

  // A message posted meanwhile does not end the pause: only its time does.
  void Dormir(uint32_t ms) override {
    antesDeDormir_();
    const double fim = emscripten_get_now() + ms;
    do {
      navegador::Esperar(uint32_t(fim - emscripten_get_now() + 0.999));
    } while (emscripten_get_now() < fim);
  }
  uint64_t AgoraMs() const override { return uint64_t(emscripten_get_now() - inicio_); }
  uint64_t HoraDoDiaMs() const override { return uint64_t(MsDesdeMeiaNoite()); }

 private:
  std::function<void()> antesDeDormir_;
  double inicio_;
};

}  // namespace

std::unique_ptr<Relogio> CriarRelogioNavegador(std::function<void()> antesDeDormir) {
  return std::make_unique<RelogioNavegador>(std::move(antesDeDormir));
}

}  // namespace plataforma
