// mbrola_wav [-v VOZ] [-s] ENTRADA.pho SAIDA.wav
//
// Speaks a file of phoneme lines through the library, line by line as a
// program would, and writes the samples into a WAV file (16-bit mono,
// 16000 Hz). -v names the voice file (default: the build's own voice); -s
// speaks missing diphones as silence. A refused line is reported with its
// number and the rest is still spoken; the exit status is then 1.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "mbrola.h"

#ifndef MBROLA_VOZ_PADRAO
#define MBROLA_VOZ_PADRAO "mirvoz"
#endif

namespace {

void Le32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Le16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

std::string Cabecalho(uint32_t bytes) {
  std::string h = "RIFF";
  Le32(h, bytes + 36);
  h += "WAVEfmt ";
  Le32(h, 16);
  Le16(h, 1);
  Le16(h, 1);
  Le32(h, 16000);
  Le32(h, 32000);
  Le16(h, 2);
  Le16(h, 16);
  h += "data";
  Le32(h, bytes);
  return h;
}

void Ler(std::vector<short>& amostras) {
  short buffer[16000];
  for (int n; (n = read_MBR(buffer, 16000)) > 0;) amostras.insert(amostras.end(), buffer, buffer + n);
}

bool Relatar(const char* onde, size_t linha) {
  if (lastError_MBR() == 0) return true;
  char texto[256];
  lastErrorStr_MBR(texto, sizeof texto);
  std::fprintf(stderr, "mbrola_wav: %s %zu: %s\n", onde, linha, texto);
  reset_MBR();
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string voz = MBROLA_VOZ_PADRAO;
  bool silencio = false;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "-s") == 0) silencio = true;
    else if (std::strcmp(argv[i], "-v") == 0 && i + 1 < argc) voz = argv[++i];
    else break;
  }
  if (argc - i != 2) {
    std::fprintf(stderr, "uso: mbrola_wav [-v VOZ] [-s] ENTRADA.pho SAIDA.wav\n");
    return 2;
  }
  std::ifstream entrada(argv[i], std::ios::binary);
  if (!entrada) {
    std::fprintf(stderr, "mbrola_wav: nao abri %s\n", argv[i]);
    return 2;
  }
  if (init_MBR(voz.data()) < 0) {
    char texto[256];
    lastErrorStr_MBR(texto, sizeof texto);
    std::fprintf(stderr, "mbrola_wav: a voz %s nao abriu: %s\n", voz.c_str(), texto);
    return 2;
  }
  setNoError_MBR(silencio);
  std::vector<short> amostras;
  bool ok = true;
  size_t numero = 0;
  for (std::string linha; std::getline(entrada, linha);) {
    ++numero;
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    linha += "\r\n";
    write_MBR(linha.data());
    ok = Relatar("linha", numero) && ok;
    Ler(amostras);
  }
  flush_MBR();
  ok = Relatar("fim, linha", numero) && ok;
  Ler(amostras);
  close_MBR();

  std::string wav = Cabecalho(uint32_t(amostras.size() * 2));
  for (short a : amostras) Le16(wav, static_cast<uint16_t>(a));
  std::ofstream saida(argv[i + 1], std::ios::binary | std::ios::trunc);
  saida.write(wav.data(), std::streamsize(wav.size()));
  if (!saida) {
    std::fprintf(stderr, "mbrola_wav: nao gravei %s\n", argv[i + 1]);
    return 2;
  }
  return ok ? 0 : 1;
}
