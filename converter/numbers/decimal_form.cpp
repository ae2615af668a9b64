/*
 * Forwards to the inlined decimal-image builder, giving it one out-of-line entry point.
 */
#include "converter/numbers/decimal_form.h"

#include "converter/numbers/decimal_form_builder.h"

namespace convtaux {

DecimalForm ToDecimalForm(Extended value, int precision, int decimals)
{
    return decimal_form_detail::BuildDecimalForm(value, precision, decimals);
}

} // namespace convtaux
