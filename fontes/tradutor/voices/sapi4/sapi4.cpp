// The engine-mode back-end over the engine layer, with its two sinks.
#include "tradutor/voices/sapi4/sapi4.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "console/console.h"
#include "tradutor/wave/wave.h"

namespace voices {

void TTSNotifySink::AudioStart() { dono_.audioAtivo_ = true; }
void TTSNotifySink::AudioStop() { dono_.audioAtivo_ = false; }
void TTSBufNotifySink::TextDataStarted() { ++dono_.textos_; }
void TTSBufNotifySink::TextDataDone() { dono_.textos_ = std::max(0, dono_.textos_ - 1); }

namespace {

// Engines may change the current directory while they load; it is put back.
class DiretorioGuardado {
 public:
  DiretorioGuardado() : diretorio_(std::filesystem::current_path(erro_)) {}
  ~DiretorioGuardado() {
    if (!erro_) std::filesystem::current_path(diretorio_, erro_);
  }

 private:
  std::error_code erro_;
  std::filesystem::path diretorio_;
};

bool EmBranco(char c) { return uint8_t(c) <= ' ' || c == 127; }

}  // namespace

std::unique_ptr<Backend> CriarSapi4(Ambiente& ambiente, std::string&) {
  return std::make_unique<Sapi4>(ambiente.console, ambiente.wave, std::move(ambiente.servico));
}

std::vector<std::string> Sapi4::Modos(plataforma::ServicoVozes& servico, std::string& porque) {
  std::vector<std::string> nomes;
  const std::unique_ptr<plataforma::EnumeradorMotores> enumerador = servico.CriarEnumerador(porque);
  if (!enumerador) return nomes;
  plataforma::ModoMotor modo;
  for (enumerador->Reset(); enumerador->Next(modo) > 0;) nomes.push_back(modo.nome);
  return nomes;
}

// A back-end let go without its finish (a second start, the program's end)
// leaves no notice handler behind that points at it.
Sapi4::~Sapi4() {
  if (central_) console_.SetVoiceHandler({});
}

bool Sapi4::Falhar(std::string porque) {
  porque_ = std::move(porque);
  central_.reset();
  avisosAudio_.reset();
  avisosTexto_.reset();
  enumerador_.reset();
  modo_.reset();
  destino_.reset();
  return false;
}

bool Sapi4::Sapi4Start(int n, int rate, int pitch, std::string_view) {
  // A negative number would read no mode at all; it counts as the first.
  if (n < 1) n = 1;
  DiretorioGuardado diretorio;
  destino_ = servico_->CriarDestinoAudio(porque_);
  if (!destino_) return Falhar(porque_);
  enumerador_ = servico_->CriarEnumerador(porque_);
  if (!enumerador_) return Falhar(porque_);
  enumerador_->Reset();
  // Past the last mode, Next gives nothing and the last one read stays, so
  // the list is read no further than that: a huge number costs no more.
  plataforma::ModoMotor registro;
  bool algum = false;
  for (int i = 0; i < n; ++i) {
    int r = enumerador_->Next(registro);
    if (r < 0) return Falhar("a lista de modos falhou");
    if (r == 0) break;
    algum = true;
  }
  if (!algum) return Falhar("nenhum modo instalado");
  modo_ = registro;
  central_ = enumerador_->Select(modo_->id, *destino_);
  if (!central_) return Falhar("o modo " + modo_->nome + " nao foi selecionado");
  avisosTexto_ = std::make_shared<TTSBufNotifySink>(*this);
  avisosAudio_ = std::make_shared<TTSNotifySink>(*this);
  if (!central_->Register(avisosAudio_, chave_)) return Falhar("o aviso de audio nao foi registrado");
  if (rate != 0) central_->SpeedSet(rate);
  if (pitch != 0) central_->PitchSet(int16_t(pitch));
  textos_ = 0;
  audioAtivo_ = false;
  nome_ = modo_->nome;
  console_.SetVoiceHandler([this](const plataforma::Mensagem& m) {
    if (central_) central_->Entregar(m);
  });
  return true;
}

void Sapi4::Sapi4Speak(std::string_view texto) {
  while (!texto.empty() && EmBranco(texto.front())) texto.remove_prefix(1);
  while (!texto.empty() && EmBranco(texto.back())) texto.remove_suffix(1);
  if (texto.empty()) return;
  const bool digito = texto.size() == 1 && texto[0] >= '0' && texto[0] <= '9';
  if (!central_ || (wave_.StopOnKey && console_.KeyWaiting())) return;
  // Longer texts are cut to the buffer, keeping room for the zero.
  size_t n = std::min(texto.size(), kTamanhoTexto - 1);
  std::memcpy(buffer_.data(), texto.data(), n);
  if (digito) buffer_[n++] = '.';
  buffer_[n] = '\0';
  if (textos_ > 0) console_.PauseMs(20);
  if (!central_->TextData(buffer_.data(), n + 1, avisosTexto_)) Sapi4Stop();
}

bool Sapi4::Sapi4Busy(int modo) const {
  if (modo == 1) return textos_ > 0;
  return textos_ > 0 || audioAtivo_;
}

void Sapi4::Sapi4Stop() {
  if (audioAtivo_ && central_) {
    console_.PauseMs(50);
    central_->AudioReset();
    console_.PauseMs(150);
  }
  audioAtivo_ = false;
  textos_ = 0;
}

void Sapi4::Sapi4Finish() {
  console_.SetVoiceHandler({});
  destino_.reset();
  enumerador_.reset();
  avisosTexto_.reset();
  if (central_) central_->UnRegister(chave_);
  avisosAudio_.reset();
  central_.reset();
}

}  // namespace voices
