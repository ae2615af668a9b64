/*
 * Builds every French text the tool prints. User text passes through Quoted, which runs it through
 * Printable and wraps it in guillemets. Most functions return a bare message that the caller
 * frames with ErrorLine or UsageFailure. LineFailure, CellFailure, MissingHeaderColumn,
 * UnopenableFile, UnreadableInput and UnwritableOutput return a line already framed, prefix and
 * line feed included. SystemErrorText turns C library error numbers into the texts that the file
 * and stream messages end with.
 */
#include "tools/cli/french_messages.h"

#include <cerrno>
#include <utility>

#include "tools/cli/currency_codes_text.h"
#include "tools/cli/printable_text.h"

namespace convtaux::cli {
namespace {

// Put by ErrorLine before every line written to the error output.
constexpr std::string_view kProgramPrefix = "convtaux-cli : ";

// The guillemets are set apart by spaces in the French way: Quoted("XYZ") == "« XYZ »".
std::string Quoted(std::string_view text)
{
    return "« " + Printable(text) + " »";
}

std::string Range(int lowest, int highest)
{
    // Starts with a space so it can follow the quoted text directly: Range(0, 12) == " (de 0 à
    // 12)".
    return " (de " + std::to_string(lowest) + " à " + std::to_string(highest) + ")";
}

} // namespace

std::string ErrorLine(std::string_view message)
{
    std::string line(kProgramPrefix);
    line += message;
    line += '\n';
    return line;
}

std::string UsageFailure(std::string_view message)
{
    // ErrorLine already ends with a line feed, so this extra one leaves an empty line before the
    // usage text.
    return ErrorLine(message) + '\n' + UsageText();
}

std::string UsageText()
{
    // Rebuilt on each call. CurrencyCodesParagraph ends with its own line feed, so the "\n" after
    // it gives an empty line before the options.
    return "Usage : convtaux-cli [OPTIONS] MONTANT DE [VERS]\n"
           "        convtaux-cli [OPTIONS] < fichier\n"
           "        convtaux-cli [OPTIONS] --csv --from DE [--to VERS] --field N [FICHIER]\n"
           "        convtaux-cli --list | --help | --version\n"
           "\n"
           "Convertit MONTANT de la devise DE vers la devise VERS (l'euro par défaut)\n"
           "aux taux officiels, et affiche le résultat seul sur une ligne.\n"
           "\n"
           + CurrencyCodesParagraph("Devises (majuscules ou minuscules) : ") +
           "\n"
           "  -n N                nombre de décimales, de 0 à 12 (2 par défaut ; avec\n"
           "                      --legal, celles de la devise d'arrivée)\n"
           "  --legal             règles du règlement européen : calcul décimal exact,\n"
           "                      arrondi à l'unité de la devise (0 décimale pour BEF,\n"
           "                      LUF, ESP et ITL, 2 pour les autres), au plus proche,\n"
           "                      les demis en s'éloignant de zéro\n"
           "  --triangulation N   avec --legal, entre deux devises nationales : montant\n"
           "                      en euros arrondi à N décimales (de 3 à 30) ; sans cette\n"
           "                      option, il n'est pas arrondi\n"
           "  --separator S       séparateur décimal « . » ou « , », à la place de celui\n"
           "                      de la langue de l'utilisateur\n"
           "  --csv               convertit les colonnes choisies d'un fichier CSV (ou de\n"
           "                      l'entrée standard) et recopie tout le reste tel quel\n"
           "  --from DE           devise des montants du fichier CSV\n"
           "  --to VERS           devise d'arrivée (l'euro par défaut)\n"
           "  --field N[,M...]    colonnes à convertir, comptées à partir de 1\n"
           "  --header NOM        colonne à convertir, nommée dans la première ligne\n"
           "  --delimiter C       délimiteur des champs (« , » par défaut, « ; »...)\n"
           "  --list              affiche les devises : code, nom, taux, décimales légales\n"
           "  --version           affiche la version\n"
           "  -h, --help          affiche cette aide\n"
           "\n"
           "Sans MONTANT, lit l'entrée standard : une conversion par ligne,\n"
           "« MONTANT DE [VERS] », et écrit une ligne de résultat par ligne lue (vide\n"
           "pour une ligne en erreur, signalée sur la sortie d'erreur avec son numéro).\n"
           "Le séparateur décimal est celui de la langue de l'utilisateur (LC_ALL,\n"
           "LC_NUMERIC, LANG), en lecture comme en écriture.\n"
           "\n"
           "Code de retour : 0 tout est converti, 1 une conversion ou une lecture a\n"
           "échoué, 2 erreur d'utilisation.\n";
}

std::string VersionLine(std::string_view version)
{
    return "convtaux-cli " + std::string(version) + '\n';
}

std::string UnknownOption(std::string_view argument)
{
    // Like the other command-line messages below, this is a bare message; the caller frames it.
    return "option inconnue : " + Quoted(argument);
}

std::string UnknownCurrency(std::string_view text)
{
    return "devise inconnue : " + Quoted(text);
}

std::string InvalidDecimals(std::string_view text, int lowest, int highest)
{
    return "nombre de décimales invalide : " + Quoted(text) + Range(lowest, highest);
}

std::string InvalidTriangulation(std::string_view text, int lowest, int highest)
{
    return "décimales de l'euro intermédiaire invalides : " + Quoted(text) + Range(lowest, highest);
}

std::string InvalidSeparator(std::string_view text)
{
    return "séparateur décimal invalide : " + Quoted(text) + " (« . » ou « , »)";
}

std::string InvalidDelimiter(std::string_view text)
{
    return "délimiteur invalide : " + Quoted(text) + " (un seul caractère, ni guillemet ni fin de ligne)";
}

std::string InvalidColumn(std::string_view text)
{
    return "numéro de colonne invalide : " + Quoted(text) + " (1 ou plus)";
}

std::string TooManyArguments(std::string_view firstExtra)
{
    return "trop d'arguments : " + Quoted(firstExtra);
}

std::string MissingSourceCurrencyAfter(std::string_view amount)
{
    // Starts with the same words as the batch error kMissingSourceCurrency:
    // MissingSourceCurrencyAfter("12") == "devise d'origine manquante après le montant « 12 »".
    return std::string(kMissingSourceCurrency) + " après le montant " + Quoted(amount);
}

std::string OptionNeedsValue(std::string_view option)
{
    // Matched on the exact spelling of the option; -n and --triangulation share the same need.
    static const std::pair<std::string_view, std::string_view> kNeeds[] = {
        {"-n", "un nombre de décimales"},
        {"--triangulation", "un nombre de décimales"},
        {"--separator", "un séparateur décimal"},
        {"--delimiter", "un délimiteur"},
        {"--field", "un numéro de colonne"},
        {"--header", "un nom de colonne"},
        {"--from", "une devise"},
        {"--to", "une devise"},
    };
    for (const auto &[name, need] : kNeeds) {
        if (option == name)
            return "l'option " + std::string(name) + " demande " + std::string(need);
    }
    // An option missing from the table above gets this generic sentence rather than an empty one.
    return "une option demande une valeur";
}

std::string FlagTakesNoValue(std::string_view flag, std::string_view argument)
{
    // The whole argument is quoted: FlagTakesNoValue("--csv", "--csv=x") ends with "« --csv=x »".
    return "l'option " + std::string(flag) + " ne prend pas de valeur : " + Quoted(argument);
}

std::string CsvOnlyOption(std::string_view option)
{
    return "l'option " + std::string(option) + " ne sert qu'avec --csv";
}

std::string AmountRefusal(std::string_view amountText)
{
    return "montant invalide : " + Quoted(amountText);
}

std::string ArithmeticFailure(ArithmeticFault fault)
{
    // A fault value outside the three named cases falls through to the generic text after the
    // switch.
    switch (fault) {
    case ArithmeticFault::Overflow:
        return "dépassement de capacité du calcul";
    case ArithmeticFault::DivisionByZero:
        return "division par zéro";
    case ArithmeticFault::InvalidOperation:
        return "opération de calcul invalide";
    }
    return "erreur de calcul";
}

std::string AmountBeyondLimit(AmountLimit limit, std::string_view amountText)
{
    // Shared by both digit limits; only the kind of digit counted differs between them.
    const std::string most = "plus de " + std::to_string(kMaxSignificantDigits);
    switch (limit) {
    case AmountLimit::SignificantDigits:
        return "montant trop long pour le calcul exact (" + most + " chiffres significatifs) : "
               + Quoted(amountText);
    case AmountLimit::IntegerDigits:
        return "montant trop long pour le calcul exact (" + most + " chiffres avant la virgule) : "
               + Quoted(amountText);
    case AmountLimit::Magnitude:
        // A magnitude overflow, or any limit value not named here, gets a message without the
        // amount.
        break;
    }
    return "montant trop grand pour le calcul exact";
}

std::string LineFailure(long long number, std::string_view message)
{
    // LineFailure(3, "x") == "convtaux-cli : ligne 3 : x\n"; the number is printed as given.
    return ErrorLine("ligne " + std::to_string(number) + " : " + std::string(message));
}

std::string CellFailure(long long line, std::size_t column, std::string_view message)
{
    // CellFailure(3, 2, m) == "convtaux-cli : ligne 3, colonne 2 : " + m + line feed.
    return ErrorLine("ligne " + std::to_string(line) + ", colonne " + std::to_string(column) + " : "
                     + std::string(message));
}

std::string TextAfterClosingQuote(std::string_view rawField)
{
    // A bare message; it is meant to be passed as the message of a cell failure.
    return "texte après le guillemet fermant : " + Quoted(rawField);
}

std::string MissingHeaderColumn(std::string_view name)
{
    return ErrorLine("colonne " + Quoted(name) + " absente de l'en-tête");
}

std::string UnopenableFile(std::string_view path, int errorCode)
{
    // The path is quoted and the cause comes from SystemErrorText, so an unknown errno still gives
    // a readable line.
    return ErrorLine("impossible d'ouvrir " + Quoted(path) + " : " + SystemErrorText(errorCode));
}

std::string UnreadableInput(std::string_view path, std::string_view error)
{
    // An empty path names standard input in words instead of quoting an empty string.
    const std::string source = path.empty() ? std::string("l'entrée standard") : Quoted(path);
    return ErrorLine("lecture impossible de " + source + " : " + std::string(error));
}

std::string UnwritableOutput(std::string_view error)
{
    // The error arrives already as text and is appended unquoted.
    return ErrorLine("impossible d'écrire sur la sortie standard : " + std::string(error));
}

// The errno values are platform constants, so this is a table of pairs searched by value rather
// than an array indexed by the number.
std::string SystemErrorText(int code)
{
    // The errors a read of a file or a pipe, or a write to one, can meet.
    static const std::pair<int, std::string_view> kTexts[] = {
        {ENOENT, "fichier ou dossier introuvable"},
        {EACCES, "permission refusée"},
        {EPERM, "opération non permise"},
        {EISDIR, "c'est un dossier"},
        {ENOTDIR, "un élément du chemin n'est pas un dossier"},
        {ENAMETOOLONG, "nom de fichier trop long"},
        {ELOOP, "trop de liens symboliques"},
        {EMFILE, "trop de fichiers ouverts"},
        {ENFILE, "trop de fichiers ouverts sur le système"},
        {ENOSPC, "plus de place sur le disque"},
        {EDQUOT, "quota de disque dépassé"},
        {EFBIG, "fichier trop gros"},
        {EROFS, "système de fichiers en lecture seule"},
        {EIO, "erreur d'entrée-sortie"},
        {EPIPE, "tube fermé par le lecteur"},
        {EBADF, "descripteur de fichier invalide"},
        {EAGAIN, "ressource momentanément indisponible"},
        {ENOMEM, "mémoire insuffisante"},
        {EINVAL, "argument invalide"},
        {ENXIO, "périphérique ou adresse inexistant"},
        {ENODEV, "périphérique inexistant"},
        {ETXTBSY, "fichier exécutable en cours d'utilisation"},
    };
    // Linear search; the first entry with an equal number wins.
    for (const auto &[number, text] : kTexts) {
        if (number == code)
            return std::string(text);
    }
    // Any other number keeps its value visible: SystemErrorText(999) == "erreur système 999" when
    // 999 is not listed.
    return "erreur système " + std::to_string(code);
}

} // namespace convtaux::cli
