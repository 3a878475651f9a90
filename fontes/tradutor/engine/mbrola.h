// The binding of the MBROLA-style synthesizer library, loaded at run time so
// that the program runs without it: the library is found by the system's
// usual search (LD_LIBRARY_PATH, then the program's own library directory)
// and all 23 functions of its interface must be there.
#pragma once

#include <string>

namespace engine {

// The C interface of the library.
extern "C" {
using init_MBR_t = int (*)(char* database);
using init_rename_MBR_t = int (*)(char* database, char* rename, char* clone);
using write_MBR_t = int (*)(char* lines);
using flush_MBR_t = int (*)();
using read_MBR_t = int (*)(short* buffer, int wanted);
using readtype_MBR_t = int (*)(void* buffer, int wanted, int type);
using close_MBR_t = void (*)();
using reset_MBR_t = int (*)();
using lastError_MBR_t = int (*)();
using lastErrorStr_MBR_t = int (*)(char* buffer, int size);
using setNoError_MBR_t = void (*)(int on);
using getNoError_MBR_t = int (*)();
using setFreq_MBR_t = void (*)(int freq);
using getFreq_MBR_t = int (*)();
using setVolumeRatio_MBR_t = void (*)(float ratio);
using getVolumeRatio_MBR_t = float (*)();
using getVersion_MBR_t = int (*)(char* buffer, int size);
using getDatabaseInfo_MBR_t = int (*)(char* buffer, int size, int index);
using setParser_MBR_t = void (*)(void* parser);
using init_Phone_t = void* (*)(const char* name, float length);
using reset_Phone_t = void (*)(void* phone);
using close_Phone_t = void (*)(void* phone);
using appendf0_Phone_t = void (*)(void* phone, float pos, float freq);
}

// Pitch targets the library takes, in Hz; a line with one outside them is
// refused and its phoneme not spoken.
inline constexpr int kMinHertzMbrola = 40, kMaxHertzMbrola = 1000;

// The library's functions, all null while it is not loaded.
struct FuncoesMbrola {

  init_MBR_t init_MBR = nullptr;
  init_rename_MBR_t init_rename_MBR = nullptr;
  write_MBR_t write_MBR = nullptr;
  flush_MBR_t flush_MBR = nullptr;
  read_MBR_t read_MBR = nullptr;
  readtype_MBR_t readtype_MBR = nullptr;
  close_MBR_t close_MBR = nullptr;
  reset_MBR_t reset_MBR = nullptr;
  lastError_MBR_t lastError_MBR = nullptr;
  lastErrorStr_MBR_t lastErrorStr_MBR = nullptr;
  setNoError_MBR_t setNoError_MBR = nullptr;
  getNoError_MBR_t getNoError_MBR = nullptr;
  setFreq_MBR_t setFreq_MBR = nullptr;
  getFreq_MBR_t getFreq_MBR = nullptr;
  setVolumeRatio_MBR_t setVolumeRatio_MBR = nullptr;
  getVolumeRatio_MBR_t getVolumeRatio_MBR = nullptr;
  getVersion_MBR_t getVersion_MBR = nullptr;
  getDatabaseInfo_MBR_t getDatabaseInfo_MBR = nullptr;
  setParser_MBR_t setParser_MBR = nullptr;
  init_Phone_t init_Phone = nullptr;
  reset_Phone_t reset_Phone = nullptr;
  close_Phone_t close_Phone = nullptr;
  appendf0_Phone_t appendf0_Phone = nullptr;
};

class Mbrola : public FuncoesMbrola {
 public:
  Mbrola() = default;
  Mbrola(const Mbrola&) = delete;
  Mbrola& operator=(const Mbrola&) = delete;
  ~Mbrola() { UnloadMbrola(); }

  // Loads the library and resolves its 23 functions, in the order of the
  // interface; one missing rejects the library. `motivo` tells why it failed.
  bool LoadMbrola();
  void UnloadMbrola();
  bool Carregada() const { return biblioteca_ != nullptr; }

  // The library's file name, searched as dlopen searches; a path may be given.
  std::string nome = "libmbrola.so";
  std::string motivo;

 private:
  void* biblioteca_ = nullptr;
};

}  // namespace engine
