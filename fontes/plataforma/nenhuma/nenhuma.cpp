// The headless screen: an in-memory screen of cells, keys from a script
// that come in the virtual clock's time, and the final screen written to a
// file. While the program waits, the clock moves to the next thing that
// happens: a scripted key that is due, or a sound block that ends.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

#include "plataforma/diario.h"
#include "plataforma/implementacoes.h"
#include "plataforma/nenhuma/roteiro.h"
#include "plataforma/relogio/virtual/relogio_virtual.h"
#include "plataforma/texto1252.h"

namespace plataforma {
namespace {

constexpr int kLarguraCelula = 8, kAlturaLinha = 16, kColunas = 80, kLinhas = 25;

class TelaNenhuma final : public Tela {
 public:
  TelaNenhuma(RelogioVirtual& relogio, std::vector<ItemRoteiro> roteiro)
      : relogio_(relogio), roteiro_(std::move(roteiro)) {
    std::fill(std::begin(celulas_), std::end(celulas_), ' ');
  }

  // Writing at destruction makes the file hold the screen exactly as the program left it.
  ~TelaNenhuma() override { GravarTelaFinal(); }

  const char* nome() const override { return "nenhuma"; }
  // Nobody can press OK headless: the text goes to standard error.
  void CaixaDeMensagem(std::string_view texto) override {
    std::fprintf(stderr, "%s\n", Texto1252ParaUtf8(texto).c_str());
  }

  // The work area is a fixed 1024x768 whatever the host has, so runs give the same layout
  // everywhere.
  void AreaDeTrabalho(int& largura, int& altura) override {
    largura = 1024;
    altura = 768;
  }

  // The requested size and font are ignored: the grid is always 80x25 cells of 8x16 pixels. The
  // WM_SETFOCUS is queued at once, so the program starts out as if it had the focus.
  Metricas Criar(const PedidoJanela& pedido) override {
    criada_ = true;
    DefinirTitulo(pedido.titulo);
    Mensagem foco;
    foco.codigo = WM_SETFOCUS;
    fila_.push_back(foco);
    return Metricas{kLarguraCelula, kAlturaLinha, 12, 0, kColunas * kLarguraCelula,
                    kLinhas * kAlturaLinha};
  }

  void Destruir() override { criada_ = false; }
  bool Criada() const override { return criada_; }
  void DefinirTitulo(std::string_view titulo) override { diario::Registrar("titulo", titulo); }
  void MostrarAviso(std::string_view aviso) override { diario::Registrar("aviso", aviso); }
  void DeixarTexto(const std::vector<std::string>& linhas) override {
    for (const std::string& linha : linhas) diario::Registrar("texto-final", linha);
  }
  bool Ativa() const override { return criada_; }
  bool LongeDoRodape(int) const override { return true; }

  // Colours are dropped; only the bytes are kept. Example: x=16, y=32 writes from row 2, column 2,
  // and bytes past column 79 are cut.
  void DesenharTexto(int x, int y, const uint8_t* bytes, int n, Cor, Cor) override {
    int linha = y / kAlturaLinha, coluna = x / kLarguraCelula;
    if (linha < 0 || linha >= kLinhas) return;
    for (int i = 0; i < n; ++i)
      if (coluna + i >= 0 && coluna + i < kColunas) celulas_[linha * kColunas + coluna + i] = bytes[i];
  }

  // Each row in the rectangle takes the row dy/16 rows below it; rows whose source is at or past
  // l1 become blanks. Example: the whole screen with dy=16 gives passo 1, so row l gets row l+1
  // and row 24 is blanked.
  void RolarParaCima(int x, int y, int largura, int altura, int dy, Cor) override {
    int c0 = x / kLarguraCelula, c1 = std::min(kColunas, (x + largura) / kLarguraCelula);
    int l0 = y / kAlturaLinha, l1 = std::min(kLinhas, (y + altura) / kAlturaLinha);
    int passo = dy / kAlturaLinha;
    for (int l = l0; l < l1; ++l)
      for (int c = std::max(0, c0); c < c1; ++c)
        celulas_[l * kColunas + c] = l + passo < l1 ? celulas_[(l + passo) * kColunas + c] : ' ';
  }

  void MostrarCaret(int, int, int, int) override {}
  void EsconderCaret() override {}

  // Items that are already due are moved in first, so a key whose moment has passed is seen
  // without waiting.
  bool BuscarMensagem(Mensagem& m) override {
    EntregarVencidos();
    std::lock_guard trava(mutex_);
    if (fila_.empty()) return false;
    m = fila_.front();
    fila_.pop_front();
    return true;
  }

  // Sleeps until the next thing that happens: a scripted key that is due, a
  // sound block that ends, or, when the program waits for a key, the next
  // key of the script.
  void EsperarMensagem(bool esperandoTecla) override {
    relogio_.AguardarProducao();
    EntregarVencidos();
    {
      std::lock_guard trava(mutex_);
      if (!fila_.empty()) return;
    }
    // The wake-up is the earlier of the clock's next event and the timed item's moment. A pause
    // counts in milliseconds from the last delivery and is turned into microseconds: a delivery at
    // 2000 ms with a pause of 500 gives 2,500,000.
    std::optional<uint64_t> proximo = relogio_.ProximoUs();
    const ItemRoteiro* item = proximo_ < roteiro_.size() ? &roteiro_[proximo_] : nullptr;
    if (item && item->pausa) {
      uint64_t tecla = (ultimaEntrega_ + *item->pausa) * 1000;
      if (!proximo || tecla < *proximo) proximo = tecla;
    }
    // An untimed item goes out only when the program waits for a key, even if the clock has
    // something pending; otherwise the clock jumps ahead.
    if (item && !item->pausa && esperandoTecla) {
      Entregar();
    } else if (proximo) {
      relogio_.AvancarAteUs(*proximo);
      EntregarVencidos();
    } else if (!item && esperandoTecla && !fechouPorFimDoRoteiro_) {
      fechouPorFimDoRoteiro_ = true;
      diario::Registrar("roteiro-fim");
      Mensagem fechar;
      fechar.codigo = WM_CLOSE;
      PostarMensagem(fechar);
    }
  }

  void PostarMensagem(const Mensagem& m) override {
    std::lock_guard trava(mutex_);
    fila_.push_back(m);
  }

 private:
  // Moves every finished block and timed item whose moment has come into the queue.
  void EntregarVencidos() {
    // Consecutive timed items chain. With the last delivery at 0 and now at 250, a pause of 100 is
    // due; delivering it moves ultimaEntrega_ to 250, so a following pause of 100 waits until 350.
    // The loop stops at the first untimed item.
    relogio_.EntregarVencidos();
    while (proximo_ < roteiro_.size() && roteiro_[proximo_].pausa &&
           ultimaEntrega_ + *roteiro_[proximo_].pausa <= relogio_.AgoraMs())
      Entregar();
  }

  void Entregar() {
    const ItemRoteiro& item = roteiro_[proximo_++];
    // The next item's pause is counted from this moment.
    ultimaEntrega_ = relogio_.AgoraMs();
    std::lock_guard trava(mutex_);
    for (const Mensagem& m : item.mensagens) fila_.push_back(m);
  }

  void GravarTelaFinal() {
    // When the variable is unset or empty, nothing is written. Each row is 80 raw Windows-1252
    // bytes followed by a newline.
    const char* nome = std::getenv("TALVEN_TELA_FINAL");
    if (!nome || !*nome) return;
    std::ofstream f(nome, std::ios::binary);
    for (int l = 0; l < kLinhas; ++l) {
      f.write(reinterpret_cast<const char*>(celulas_ + l * kColunas), kColunas);
      f.put('\n');
    }
  }

  RelogioVirtual& relogio_;
  std::vector<ItemRoteiro> roteiro_;
  size_t proximo_ = 0;
  uint64_t ultimaEntrega_ = 0;
  bool fechouPorFimDoRoteiro_ = false;
  bool criada_ = false;
  uint8_t celulas_[kColunas * kLinhas];
  std::mutex mutex_;
  std::deque<Mensagem> fila_;
};

}  // namespace

// Returns null, with a message on standard error, when the clock is not virtual or the script
// cannot be read or parsed. Without TALVEN_TECLAS the script is empty, so the first wait for a key
// closes the program.
std::unique_ptr<Tela> CriarTelaNenhuma(Relogio& relogio) {
  auto* virtual_ = dynamic_cast<RelogioVirtual*>(&relogio);
  if (!virtual_) {
    std::fprintf(stderr, "mirtalan: a tela \"nenhuma\" precisa do relógio virtual (TALVEN_RELOGIO=virtual)\n");
    return nullptr;
  }
  std::vector<ItemRoteiro> roteiro;
  if (const char* nome = std::getenv("TALVEN_TECLAS"); nome && *nome) {
    std::ifstream f(nome, std::ios::binary);
    if (!f) {
      std::fprintf(stderr, "mirtalan: nao consegui ler o roteiro de teclas %s\n", nome);
      return nullptr;
    }
    std::stringstream texto;
    texto << f.rdbuf();
    std::string erro;
    if (!LerRoteiro(texto.str(), roteiro, erro)) {
      std::fprintf(stderr, "mirtalan: roteiro de teclas %s: %s\n", nome, erro.c_str());
      return nullptr;
    }
  }
  return std::make_unique<TelaNenhuma>(*virtual_, std::move(roteiro));
}

}  // namespace plataforma
