#include "converter/numbers/checked_arithmetic.h"

#include <cmath>

#include "converter/numbers/number_errors.h"

namespace convtaux {
namespace {

[[noreturn]] void RaiseOverflow()
{
    throw ArithmeticError(ArithmeticFault::Overflow);
}

[[noreturn]] void RaiseDivisionByZero()
{
    throw ArithmeticError(ArithmeticFault::DivisionByZero);
}

[[noreturn]] void RaiseInvalid()
{
    throw ArithmeticError(ArithmeticFault::InvalidOperation);
}

} // namespace

// The cases are told apart from the operands and the result, not from the
// floating-point status flags: no flag is read or left changed.  An operand
// that is already an infinity or a NaN counts as an invalid operation.

Extended Divide(Extended dividend, Extended divisor)
{
    if (!std::isfinite(dividend) || !std::isfinite(divisor))
        RaiseInvalid();
    if (divisor == 0) {
        if (dividend == 0)
            RaiseInvalid();
        RaiseDivisionByZero();
    }
    const Extended quotient = dividend / divisor;
    if (std::isinf(quotient))
        RaiseOverflow();
    return quotient;
}

Extended Multiply(Extended left, Extended right)
{
    if (!std::isfinite(left) || !std::isfinite(right))
        RaiseInvalid();
    const Extended product = left * right;
    if (std::isinf(product))
        RaiseOverflow();
    return product;
}

} // namespace convtaux
