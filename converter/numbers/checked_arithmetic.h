#pragma once
// The converter's arithmetic mode: overflow, division by zero and invalid
// operations raise ArithmeticError; underflow passes silently.
//   Divide(100000, 6.55957L)  -> 15244.901723741037..., rounded once
//   Divide(1, 0)              -> ArithmeticError "Floating point division by zero"
//   Divide(0, 0)              -> ArithmeticError "Invalid floating point operation"
//   Multiply(1E4000L, 1E4000L)-> ArithmeticError "Floating point overflow"
//   Multiply(1E-4000L, 1E-4000L) -> 0, no error
// An operand that is already an infinity or a NaN raises "Invalid floating
// point operation".
#include "converter/numbers/extended.h"

namespace convtaux {

Extended Divide(Extended dividend, Extended divisor);   // may throw ArithmeticError
Extended Multiply(Extended left, Extended right);       // may throw ArithmeticError

} // namespace convtaux
