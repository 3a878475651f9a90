// Shared helpers of the synthesizer library's tests: speaking phoneme lines
// through the C interface as a program would, and measuring the samples.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "mbrola.h"

namespace apoio {

// Every sample ready now.
inline std::vector<short> LerTudo() {
  std::vector<short> r;
  short buffer[16000];
  for (int n; (n = read_MBR(buffer, 16000)) > 0;) r.insert(r.end(), buffer, buffer + n);
  return r;
}

// The lines written one at a time with CR LF, read after each, then flushed.
inline std::vector<short> Falar(const std::vector<std::string>& linhas) {
  std::vector<short> r;
  for (std::string l : linhas) {
    l += "\r\n";
    write_MBR(l.data());
    std::vector<short> lidas = LerTudo();
    r.insert(r.end(), lidas.begin(), lidas.end());
  }
  flush_MBR();
  std::vector<short> lidas = LerTudo();
  r.insert(r.end(), lidas.begin(), lidas.end());
  return r;
}

// The pitch (Hz) of the 30 ms around sample `centro`, from the strongest
// normalised autocorrelation between 50 and 500 Hz (the first lag within 15%
// of the best, so that twice the period is not taken), refined between lags
// by a parabola; 0 when the frame is not periodic.
inline double AlturaEm(const std::vector<short>& x, size_t centro) {
  const size_t n = 480, maxLag = 320, minLag = 32;
  if (centro < n / 2 || centro + n / 2 + maxLag + 1 >= x.size()) return 0;
  const size_t de = centro - n / 2;
  auto r = [&](size_t lag) {
    double s = 0, a = 0, b = 0;
    for (size_t i = de; i < de + n; ++i) {
      s += double(x[i]) * x[i + lag];
      a += double(x[i]) * x[i];
      b += double(x[i + lag]) * x[i + lag];
    }
    return a > 0 && b > 0 ? s / std::sqrt(a * b) : 0.0;
  };
  std::vector<double> c(maxLag + 2);
  for (size_t lag = minLag - 1; lag <= maxLag + 1; ++lag) c[lag] = r(lag);
  double melhor = 0;
  for (size_t lag = minLag; lag <= maxLag; ++lag) melhor = std::max(melhor, c[lag]);
  if (melhor < 0.7) return 0;
  for (size_t lag = minLag; lag <= maxLag; ++lag) {
    if (c[lag] >= 0.85 * melhor && c[lag] >= c[lag - 1] && c[lag] >= c[lag + 1]) {
      const double a = c[lag - 1], b = c[lag], d = c[lag + 1];
      const double den = a - 2 * b + d;
      return 16000.0 / (double(lag) + (den != 0 ? 0.5 * (a - d) / den : 0));
    }
  }
  return 0;
}

inline double Rms(const std::vector<short>& x, size_t de, size_t ate) {
  double s = 0;
  for (size_t i = de; i < ate; ++i) s += double(x[i]) * x[i];
  return ate > de ? std::sqrt(s / double(ate - de)) : 0;
}

}  // namespace apoio
