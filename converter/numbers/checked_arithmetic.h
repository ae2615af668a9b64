#pragma once
// The converter's arithmetic mode: overflow, division by zero and invalid
// operations raise ArithmeticError; underflow passes silently.
#include "converter/numbers/extended.h"

namespace convtaux {

Extended Divide(Extended dividend, Extended divisor);   // may throw ArithmeticError
Extended Multiply(Extended left, Extended right);       // may throw ArithmeticError

} // namespace convtaux
