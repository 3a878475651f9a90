// Text of at most N bytes held in place in a record or table; longer input
// is cut to N, never rejected.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plataforma {

template <size_t N>
class Limitada {
  static_assert(N <= UINT8_MAX, "the length is kept in one byte");

 public:
  Limitada() = default;
  Limitada(std::string_view s) { Atribuir(s); }  // NOLINT: cut like an assignment
  void Atribuir(std::string_view s) {
    n_ = static_cast<uint8_t>(s.size() < N ? s.size() : N);
    for (size_t i = 0; i < n_; ++i) c_[i] = s[i];
  }
  // Appends c when there is room; a full string drops it.
  void Acrescentar(char c) {
    if (n_ < N) c_[n_++] = c;
  }
  void Limpar() { n_ = 0; }
  std::string_view Ver() const { return {c_.data(), n_}; }
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  char operator[](size_t i) const { return c_[i]; }

 private:
  std::array<char, N> c_{};
  uint8_t n_ = 0;
};

}  // namespace plataforma
