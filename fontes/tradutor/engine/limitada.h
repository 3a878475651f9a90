// Text of at most N bytes held in place; longer input is cut to N.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

template <size_t N>
class Limitada {
 public:
  Limitada() = default;
  Limitada(std::string_view s) { Atribuir(s); }  // NOLINT: cut like an assignment
  void Atribuir(std::string_view s) {
    n_ = static_cast<uint8_t>(s.size() < N ? s.size() : N);
    for (size_t i = 0; i < n_; ++i) c_[i] = s[i];
  }
  std::string_view Ver() const { return {c_.data(), n_}; }
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  char operator[](size_t i) const { return c_[i]; }

 private:
  std::array<char, N> c_{};
  uint8_t n_ = 0;
};

}  // namespace engine
