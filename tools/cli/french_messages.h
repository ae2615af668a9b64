#pragma once
// convtaux-cli speaks French: the errors that reach it from the layers below
// (the number module's English messages, the C library's error texts) are
// told again here, in French, whatever the user's locale.
//   AmountRefusal("1 000,50")                     == "montant invalide : « 1 000,50 »"
//   ArithmeticFailure(ArithmeticFault::Overflow)  == "dépassement de capacité du calcul"
//   SystemErrorText(ENOENT)                       == "fichier ou dossier introuvable"
#include <stdexcept>
#include <string>
#include <string_view>

#include "converter/numbers/number_errors.h"

namespace convtaux::cli {

// A conversion that failed, with its French message.
class ConversionFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An amount that does not read; control bytes shown as \xNN.
std::string AmountRefusal(std::string_view amountText);

std::string ArithmeticFailure(ArithmeticFault fault);

// The C library's error number in French ("permission refusée"), or
// "erreur système N" for one without a text of its own here.
std::string SystemErrorText(int code);

} // namespace convtaux::cli
