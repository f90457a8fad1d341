// The texts with which a function refuses its arguments; each becomes the error of the
// evaluation that called the function.
#pragma once

namespace fdc::functions {

inline constexpr const char* kNotFromMinusOneToOne = "function argument must be >= -1 and <= 1\n";
inline constexpr const char* kAcosRange = "function argument must be -1 <= and <= 1\n";
inline constexpr const char* kNotZero = "function argument cannot be equal to zero\n";
inline constexpr const char* kNotBelowOne = "function argument must be >= 1\n";
inline constexpr const char* kNotFromZeroToOne = "function argument must be >= 0 and <= 1\n";
inline constexpr const char* kNotBetweenMinusOneAndOne = "function argument must be <= -1 or >= 1\n";
inline constexpr const char* kTwoArguments = "function has two required arguments\n";
inline constexpr const char* kSecondNotZero = "second argument cannot be zero\n";
inline constexpr const char* kPowNegativeBase =
    "Y must be an integer when X is less than zero in pow(X,Y)\n";
inline constexpr const char* kPowZeroBase = "Y must be positive when X equals zero in pow(X,Y)\n";

}  // namespace fdc::functions
