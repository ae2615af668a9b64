#pragma once
// Every text convtaux-cli prints, in French whatever the user's locale: its
// own refusals, and the errors that reach it from the layers below (the
// number module's and the exact calculation's typed errors, the C library's
// error numbers) told again here.  User text inside a message is quoted
// « like this », control bytes shown as \xNN.
//   ErrorLine(UnknownCurrency("XYZ"))             == "convtaux-cli : devise inconnue : « XYZ »\n"
//   AmountRefusal("1 000,50")                     == "montant invalide : « 1 000,50 »"
//   ArithmeticFailure(ArithmeticFault::Overflow)  == "dépassement de capacité du calcul"
//   SystemErrorText(ENOENT)                       == "fichier ou dossier introuvable"
#include <stdexcept>
#include <string>
#include <string_view>

#include "converter/legal/exact_decimal.h"
#include "converter/numbers/number_errors.h"

namespace convtaux::cli {

// A conversion that failed, with its French message.
class ConversionFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --- The frame of every line written to the error output -------------------

// "convtaux-cli : " + message + line feed.
std::string ErrorLine(std::string_view message);

// A refused command line: its error line, an empty line, then the usage text.
std::string UsageFailure(std::string_view message);

// The usage text, ending with a line feed.
std::string UsageText();

// "convtaux-cli 2.0" and a line feed.
std::string VersionLine(std::string_view version);

// --- The command line -------------------------------------------------------

std::string UnknownOption(std::string_view argument);
std::string UnknownCurrency(std::string_view text);
std::string InvalidDecimals(std::string_view text, int lowest, int highest);
std::string InvalidTriangulation(std::string_view text, int lowest, int highest);
std::string InvalidSeparator(std::string_view text);
std::string InvalidDelimiter(std::string_view text);
std::string InvalidColumn(std::string_view text);
std::string TooManyArguments(std::string_view firstExtra);
std::string MissingSourceCurrencyAfter(std::string_view amount);
// An option given without its value: "l'option -n demande un nombre de décimales".
std::string OptionNeedsValue(std::string_view option);
// A value given to an option that takes none: "--csv=x".
std::string FlagTakesNoValue(std::string_view flag, std::string_view argument);
// An option of the CSV mode given without --csv.
std::string CsvOnlyOption(std::string_view option);
inline constexpr std::string_view kInvalidCommandLine = "ligne de commande invalide";
inline constexpr std::string_view kTriangulationNeedsLegal =
    "l'option --triangulation ne sert qu'avec --legal";
inline constexpr std::string_view kCsvNeedsSourceCurrency =
    "l'option --csv demande la devise des montants : --from DEVISE";
inline constexpr std::string_view kCsvNeedsColumns =
    "l'option --csv demande les colonnes : --field N ou --header NOM";

// --- Conversions ------------------------------------------------------------

// An amount that does not read.
std::string AmountRefusal(std::string_view amountText);
std::string ArithmeticFailure(ArithmeticFault fault);
// A number beyond what the exact calculation of the legal rules takes.
std::string AmountBeyondLimit(AmountLimit limit, std::string_view amountText);

// --- Lines of standard input ------------------------------------------------

// The error line of line `number` of the input.
std::string LineFailure(long long number, std::string_view message);
inline constexpr std::string_view kMissingSourceCurrency = "devise d'origine manquante";
inline constexpr std::string_view kTooManyFields = "trop de champs (attendu : MONTANT DE [VERS])";

// --- CSV --------------------------------------------------------------------

// The error line of a cell (`column` counted from 1).
std::string CellFailure(long long line, std::size_t column, std::string_view message);
std::string TextAfterClosingQuote(std::string_view rawField);
inline constexpr std::string_view kUnclosedQuote = "guillemet non fermé";
// Error line: a --header name the first record lacks.
std::string MissingHeaderColumn(std::string_view name);

// --- Files and streams ------------------------------------------------------

// Error line: `path` does not open.
std::string UnopenableFile(std::string_view path, int errorCode);
// Error line: the input stopped on a read error; an empty `path` is
// standard input.
std::string UnreadableInput(std::string_view path, std::string_view error);
// Error line: standard output refused what was written.
std::string UnwritableOutput(std::string_view error);

// The C library's error number in French ("permission refusée"), or
// "erreur système N" for one without a text of its own here.
std::string SystemErrorText(int code);

} // namespace convtaux::cli
