// The engine-mode back-end (every kind but 3, 5 and 54): the n-th installed
// engine mode plays into an audio destination, and two sinks of ours follow
// its progress, called on the program's thread while it pumps.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/vozes.h"
#include "tradutor/voices/backend.h"

namespace voices {

class Sapi4;

class TTSNotifySink : public plataforma::AvisosAudio {
 public:
  explicit TTSNotifySink(Sapi4& dono) : dono_(dono) {}
  void AudioStart() override;
  void AudioStop() override;

 private:
  Sapi4& dono_;
};

class TTSBufNotifySink : public plataforma::AvisosTexto {
 public:
  explicit TTSBufNotifySink(Sapi4& dono) : dono_(dono) {}
  void TextDataStarted() override;
  void TextDataDone() override;

 private:
  Sapi4& dono_;
};

class Sapi4 final : public Backend {
 public:
  static constexpr size_t kTamanhoTexto = 64000;

  Sapi4(console::Console& console, const wave::WavePlayer& wave, std::unique_ptr<plataforma::ServicoVozes> servico)
      : console_(console), wave_(wave), servico_(std::move(servico)) {}
  ~Sapi4() override;

  // Mode number n counts from 1 (0 means 1); beyond the last, the last.
  // Rate and pitch are set only when not 0.
  bool Sapi4Start(int n, int rate, int pitch, std::string_view arquivoSaida);
  void Sapi4Speak(std::string_view texto);
  // modo 1: texts still being processed; 0: texts or audio.
  bool Sapi4Busy(int modo) const;
  void Sapi4Stop();
  void Sapi4Finish();

  // The installed modes, numbered as Sapi4Start counts them.
  static std::vector<std::string> Modos(plataforma::ServicoVozes& servico, std::string& porque);

  bool Iniciar(int voz, int velocidade, int tom, std::string_view arquivoSaida) override {
    return Sapi4Start(voz, velocidade, tom, arquivoSaida);
  }
  void Falar(std::string_view texto) override { Sapi4Speak(texto); }
  bool Ocupado(int modo) override { return Sapi4Busy(modo); }
  void Parar() override { Sapi4Stop(); }
  void Fechar() override { Sapi4Finish(); }
  std::string NomeDaVoz() const override { return nome_; }
  std::string Porque() const override { return porque_; }

 private:
  friend class TTSNotifySink;
  friend class TTSBufNotifySink;

  bool Falhar(std::string porque);

  console::Console& console_;
  const wave::WavePlayer& wave_;
  std::unique_ptr<plataforma::ServicoVozes> servico_;
  std::unique_ptr<plataforma::DestinoAudio> destino_;
  std::unique_ptr<plataforma::EnumeradorMotores> enumerador_;
  std::optional<plataforma::ModoMotor> modo_;
  std::unique_ptr<plataforma::Motor> central_;
  uint32_t chave_ = 0;
  std::shared_ptr<TTSNotifySink> avisosAudio_;
  std::shared_ptr<TTSBufNotifySink> avisosTexto_;
  int textos_ = 0;
  bool audioAtivo_ = false;
  // A speak call allocates nothing: the text goes through this buffer.
  std::array<char, kTamanhoTexto> buffer_{};
  std::string nome_, porque_;
};

// Every kind but 3, 5 and 54.
std::unique_ptr<Backend> CriarSapi4(Ambiente& ambiente, std::string& porque);

}  // namespace voices
