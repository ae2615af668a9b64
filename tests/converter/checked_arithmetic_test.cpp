/*
 * Tests Divide and Multiply on Extended values. A table of failing operand pairs must each throw
 * an ArithmeticError with a fixed message. Other cases must equal the plain operator's result,
 * including results that underflow to zero or to a denormal without any error.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "converter/numbers/checked_arithmetic.h"
#include "converter/numbers/number_errors.h"

namespace convtaux {
namespace {

constexpr Extended kInfinity = std::numeric_limits<Extended>::infinity();
constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

enum class Operation { Divide, Multiply };

struct FailureCase {
    const char *what;
    Operation operation;
    Extended left;
    Extended right;
    const char *message;
};

// Lets gtest name each parameterised case by its description instead of printing the struct's
// bytes.
void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.what; }

class CheckedArithmeticFails : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CheckedArithmeticFails, WithTheMessage)
{
    const FailureCase &c = GetParam();
    try {
        // The ternary only picks which call runs. Reaching the next line means nothing was thrown,
        // which fails the case, and an exception of any other type is not caught here.
        c.operation == Operation::Divide ? Divide(c.left, c.right) : Multiply(c.left, c.right);
        ADD_FAILURE() << "no error";
    } catch (const ArithmeticError &error) {
        EXPECT_STREQ(error.what(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckedArithmeticFails,
    ::testing::Values(
        FailureCase{"amount by a zero rate", Operation::Divide, 100, 0, "Floating point division by zero"},
        FailureCase{"negative by zero", Operation::Divide, -1, -0.0L, "Floating point division by zero"},
        FailureCase{"zero by zero", Operation::Divide, 0, 0, "Invalid floating point operation"},
        FailureCase{"quotient too large", Operation::Divide, 1E4000L, 1E-4000L, "Floating point overflow"},
        FailureCase{"product too large", Operation::Multiply, 1E4000L, 1E4000L, "Floating point overflow"},
        FailureCase{"negative product too large", Operation::Multiply, -1936.27L,
                    std::numeric_limits<Extended>::max(), "Floating point overflow"},
        FailureCase{"infinite operand", Operation::Multiply, kInfinity, 2, "Invalid floating point operation"},
        FailureCase{"infinity by zero", Operation::Multiply, kInfinity, 0, "Invalid floating point operation"},
        FailureCase{"NaN operand", Operation::Divide, kNaN, 1, "Invalid floating point operation"},
        FailureCase{"NaN divisor", Operation::Divide, 1, kNaN, "Invalid floating point operation"}));

TEST(CheckedArithmetic, GivesTheRoundedResult)
{
    EXPECT_EQ(Divide(100000, 6.55957L), 100000 / 6.55957L);
    EXPECT_EQ(Divide(1, 3), 1.0L / 3);
    EXPECT_EQ(Multiply(6.55957L, 152449.017237410379L), 6.55957L * 152449.017237410379L);
    EXPECT_EQ(Multiply(-2, 0.5L), -1);
    EXPECT_EQ(Divide(0, 6.55957L), 0);
}

TEST(CheckedArithmetic, UnderflowIsSilent)
{
    EXPECT_EQ(Multiply(1E-4000L, 1E-4000L), 0);
    EXPECT_EQ(Divide(1E-4000L, 1E4000L), 0);
    // Halving 2^-16382 must give exactly 2^-16383: a tiny but representable result is kept rather
    // than flushed to zero, and it raises no error.
    const Extended denormal = Multiply(0x1P-16382L, 0.5L);
    EXPECT_EQ(denormal, 0x1P-16383L);
    // Half of denorm_min lies exactly halfway between zero and denorm_min, and rounding to even
    // gives zero, again with no error.
    EXPECT_EQ(Divide(std::numeric_limits<Extended>::denorm_min(), 2), 0);
}

} // namespace
} // namespace convtaux
