// A fake synthesizer library with the engine's interface, for the tests.
// Each phoneme line "name milliseconds ..." yields that many milliseconds of
// samples at 16 kHz, counting up from 1, readable at once. Environment:
//   FALSO_REGISTRO  file that receives one line per call
//   FALSO_INIT      what init_MBR answers (default 0)
//   FALSO_LEITURA   the most samples one read hands out (default all)
//   FALSO_ERRO      the write (from 1) after which lastError_MBR is 1
//   FALSO_FALHA     the write after which the first read answers -1 (and
//                   lastError_MBR 1 until the next reset)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

long pendentes = 0;  // samples ready to read
int proxima = 1;     // value of the next sample
int escritas = 0, erro = 0, falha = 0;
bool falharLeitura = false, leituraFalhou = false;

int Numero(const char* nome, int padrao) {
  const char* v = std::getenv(nome);
  return v && *v ? std::atoi(v) : padrao;
}

void Registrar(const std::string& linha) {
  const char* nome = std::getenv("FALSO_REGISTRO");
  if (std::FILE* f = nome ? std::fopen(nome, "a") : nullptr) {
    std::fprintf(f, "%s\n", linha.c_str());
    std::fclose(f);
  }
}

}  // namespace

extern "C" {

int init_MBR(char* banco) {
  Registrar(std::string("init ") + banco);
  escritas = 0;
  pendentes = 0;
  proxima = 1;
  erro = Numero("FALSO_ERRO", 0);
  falha = Numero("FALSO_FALHA", 0);
  return Numero("FALSO_INIT", 0);
}
int init_rename_MBR(char* banco, char*, char*) { return init_MBR(banco); }

int write_MBR(char* linha) {
  std::string l(linha);
  Registrar("write " + l.substr(0, l.size() >= 2 && l.compare(l.size() - 2, 2, "\r\n") == 0 ? l.size() - 2 : l.size()) +
            (l.size() >= 2 && l.compare(l.size() - 2, 2, "\r\n") == 0 ? "" : " <sem CR LF>"));
  ++escritas;
  char nome[64];
  int ms = 0;
  if (l[0] != ';' && std::sscanf(linha, "%63s %d", nome, &ms) == 2 && ms > 0) pendentes += 16L * ms;
  falharLeitura = escritas == falha;
  return 0;
}

int flush_MBR() {
  Registrar("flush");
  return 0;
}

int read_MBR(short* buffer, int quantas) {
  if (falharLeitura) {
    falharLeitura = false;
    leituraFalhou = true;
    Registrar("read -1");
    return -1;
  }
  long n = std::min<long>(std::min<long>(pendentes, quantas), Numero("FALSO_LEITURA", quantas));
  for (long i = 0; i < n; ++i) buffer[i] = static_cast<short>(proxima++ & 0x7FFF);
  pendentes -= n;
  if (n > 0) Registrar("read " + std::to_string(n));
  return static_cast<int>(n);
}

int readtype_MBR(void* buffer, int quantas, int) { return read_MBR(static_cast<short*>(buffer), quantas); }
void close_MBR() {
  Registrar("close");
}
int reset_MBR() {
  Registrar("reset");
  pendentes = 0;
  leituraFalhou = false;
  return 0;
}
int lastError_MBR() { return leituraFalhou || (erro != 0 && escritas == erro) ? 1 : 0; }
int lastErrorStr_MBR(char* buffer, int tamanho) { return std::snprintf(buffer, size_t(tamanho), "falso"); }
void setNoError_MBR(int ligado) { Registrar("noerror " + std::to_string(ligado)); }
int getNoError_MBR() { return 1; }
void setFreq_MBR(int) {}
int getFreq_MBR() { return 16000; }
void setVolumeRatio_MBR(float) {}
float getVolumeRatio_MBR() { return 1.0f; }
int getVersion_MBR(char* buffer, int tamanho) { return std::snprintf(buffer, size_t(tamanho), "falso"); }
int getDatabaseInfo_MBR(char* buffer, int tamanho, int) { return std::snprintf(buffer, size_t(tamanho), "falso"); }
void setParser_MBR(void*) {}
void* init_Phone(const char*, float) { return nullptr; }
void reset_Phone(void*) {}
void close_Phone(void*) {}
#ifndef FALSO_SEM_APPENDF0
void appendf0_Phone(void*, float, float) {}
#endif
}
