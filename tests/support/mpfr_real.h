// An MPFR number that owns its storage, for the references written from the
// mathematics, so that each reads as its formulas: mpfr_real<BITS> rounds
// every operation to nearest at BITS bits.
#pragma once

#include <mpfr.h>

// Wraps one MPFR variable as a value type and gives it operators and functions, so that a formula
// can be written as for a double. The named operations pass an MPFR function to one of the two
// apply helpers, which write into a fresh result and leave the operands alone. The precision is
// part of the type, so operands of different precision do not compile together, and a double must
// be wrapped explicitly first.
template <mpfr_prec_t bits>
struct mpfr_real {
  // Every constructor initialises this once and the destructor clears it once. A memberwise copy
  // would share the digits' storage and free it twice, hence the copy operations below.
  mpfr_t v;
  mpfr_real() {
    mpfr_init2(v, bits);
    // mpfr_init2 leaves the variable NaN, so zero has to be set explicitly.
    mpfr_set_d(v, 0, MPFR_RNDN);
  }
  explicit mpfr_real(double value) {
    mpfr_init2(v, bits);
    // Exact when bits is at least 53; a lower precision rounds the double.
    mpfr_set_d(v, value, MPFR_RNDN);
  }
  // A decimal taken as written, not as the nearest double.
  explicit mpfr_real(const char* decimal) {
    mpfr_init2(v, bits);
    // "0.1" is rounded once, at this precision, whereas the double 0.1 is already off by about
    // 5.6e-18.
    mpfr_set_str(v, decimal, 10, MPFR_RNDN);
  }
  mpfr_real(const mpfr_real& other) {
    mpfr_init2(v, bits);
    mpfr_set(v, other.v, MPFR_RNDN);
  }
  mpfr_real& operator=(const mpfr_real& other) {
    if (this != &other) {
      // Both sides have the same precision, so the existing storage is reused and the value is
      // copied without rounding.
      mpfr_set(v, other.v, MPFR_RNDN);
    }
    return *this;
  }
  ~mpfr_real() { mpfr_clear(v); }
};

namespace mpfr_operations {

using binary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
using unary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// The function pointer's type and the number of operands choose between this overload and the
// unary one.
template <mpfr_prec_t bits>
mpfr_real<bits> apply(binary operation, const mpfr_real<bits>& x, const mpfr_real<bits>& y) {
  mpfr_real<bits> result;
  operation(result.v, x.v, y.v, MPFR_RNDN);
  return result;
}

template <mpfr_prec_t bits>
mpfr_real<bits> apply(unary operation, const mpfr_real<bits>& x) {
  mpfr_real<bits> result;
  operation(result.v, x.v, MPFR_RNDN);
  return result;
}

}  // namespace mpfr_operations

template <mpfr_prec_t bits>
mpfr_real<bits> operator+(const mpfr_real<bits>& x, const mpfr_real<bits>& y) {
  return mpfr_operations::apply(mpfr_add, x, y);
}
template <mpfr_prec_t bits>
mpfr_real<bits> operator-(const mpfr_real<bits>& x, const mpfr_real<bits>& y) {
  return mpfr_operations::apply(mpfr_sub, x, y);
}
template <mpfr_prec_t bits>
mpfr_real<bits> operator*(const mpfr_real<bits>& x, const mpfr_real<bits>& y) {
  return mpfr_operations::apply(mpfr_mul, x, y);
}
template <mpfr_prec_t bits>
mpfr_real<bits> operator/(const mpfr_real<bits>& x, const mpfr_real<bits>& y) {
  return mpfr_operations::apply(mpfr_div, x, y);
}
template <mpfr_prec_t bits>
mpfr_real<bits> operator-(const mpfr_real<bits>& x) {
  return mpfr_operations::apply(mpfr_neg, x);
}
// One MPFR call rounds once, where exp(y * ln(x)) would round three times. A negative base with a
// non-integer exponent gives NaN.
template <mpfr_prec_t bits>
mpfr_real<bits> pow(const mpfr_real<bits>& x, const mpfr_real<bits>& y) {
  return mpfr_operations::apply(mpfr_pow, x, y);
}
template <mpfr_prec_t bits>
mpfr_real<bits> ln(const mpfr_real<bits>& x) {
  return mpfr_operations::apply(mpfr_log, x);
}
template <mpfr_prec_t bits>
mpfr_real<bits> exp(const mpfr_real<bits>& x) {
  return mpfr_operations::apply(mpfr_exp, x);
}
template <mpfr_prec_t bits>
mpfr_real<bits> sqrt(const mpfr_real<bits>& x) {
  return mpfr_operations::apply(mpfr_sqrt, x);
}
template <mpfr_prec_t bits>
mpfr_real<bits> abs(const mpfr_real<bits>& x) {
  return mpfr_operations::apply(mpfr_abs, x);
}
template <mpfr_prec_t bits>
mpfr_real<bits> sinh(const mpfr_real<bits>& x) {
  return mpfr_operations::apply(mpfr_sinh, x);
}
template <mpfr_prec_t bits>
mpfr_real<bits> cosh(const mpfr_real<bits>& x) {
  return mpfr_operations::apply(mpfr_cosh, x);
}
template <mpfr_prec_t bits>
mpfr_real<bits> tanh(const mpfr_real<bits>& x) {
  return mpfr_operations::apply(mpfr_tanh, x);
}
// False when either side is NaN, as is <= below, so a negated < is not the same as >=.
template <mpfr_prec_t bits>
bool operator<(const mpfr_real<bits>& x, const mpfr_real<bits>& y) {
  return mpfr_less_p(x.v, y.v) != 0;
}
template <mpfr_prec_t bits>
bool operator<=(const mpfr_real<bits>& x, const mpfr_real<bits>& y) {
  return mpfr_lessequal_p(x.v, y.v) != 0;
}
// True for both signs of zero and false for NaN. A relative error needs this test first, because
// it divides by the reference.
template <mpfr_prec_t bits>
bool is_zero(const mpfr_real<bits>& x) {
  return mpfr_zero_p(x.v) != 0;
}
// Rounds a second time, to a double's 53 bits; a value beyond the range of a double becomes
// infinite.
template <mpfr_prec_t bits>
double to_double(const mpfr_real<bits>& x) {
  return mpfr_get_d(x.v, MPFR_RNDN);
}
// No argument reveals the precision, so the caller must spell it out, as in pi_of<200>().
template <mpfr_prec_t bits>
mpfr_real<bits> pi_of() {
  mpfr_real<bits> result;
  mpfr_const_pi(result.v, MPFR_RNDN);
  return result;
}
