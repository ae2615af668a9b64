#include "tools/cli/cli_arguments.h"

#include <CLI/CLI.hpp>
#include <vector>

#include "tools/cli/currency_codes_text.h"
#include "tools/cli/printable_text.h"

namespace convtaux::cli {
namespace {

constexpr int kMaxWindowDecimals = 12;
constexpr int kMinTriangulation = 3;
constexpr int kMaxTriangulation = 30;

std::string Quoted(std::string_view text)
{
    return "« " + Printable(text) + " »";
}

// A whole number of at most `maxDigits` digits, no sign, no leading zero.
std::optional<int> SmallNumber(std::string_view text, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

int ReadDecimals(std::string_view text)
{
    const auto value = SmallNumber(text, 2);
    if (!value || *value > kMaxWindowDecimals)
        throw UsageError("nombre de décimales invalide : " + Quoted(text) + " (de 0 à 12)");
    return *value;
}

int ReadTriangulation(std::string_view text)
{
    const auto value = SmallNumber(text, 2);
    if (!value || *value < kMinTriangulation || *value > kMaxTriangulation)
        throw UsageError("décimales de l'euro intermédiaire invalides : " + Quoted(text)
                         + " (de 3 à 30)");
    return *value;
}

CurrencyCode ReadCurrency(std::string_view text)
{
    const auto code = FindCurrency(text);
    if (!code)
        throw UsageError("devise inconnue : " + Quoted(text));
    return *code;
}

char ReadSeparator(std::string_view text)
{
    if (text != "." && text != ",")
        throw UsageError("séparateur décimal invalide : " + Quoted(text) + " (« . » ou « , »)");
    return text[0];
}

char ReadDelimiter(std::string_view text)
{
    if (text.size() != 1 || text[0] == '"' || text[0] == '\r' || text[0] == '\n')
        throw UsageError("délimiteur invalide : " + Quoted(text)
                         + " (un seul caractère, ni guillemet ni fin de ligne)");
    return text[0];
}

// "3" or "2,5": 1-based column numbers.
void ReadColumns(std::string_view text, std::vector<int> &columns)
{
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        const std::string_view item = text.substr(start, comma - start);
        const auto column = SmallNumber(item, 6);
        if (!column || *column == 0)
            throw UsageError("numéro de colonne invalide : " + Quoted(item) + " (1 ou plus)");
        columns.push_back(*column);
        if (comma == std::string_view::npos)
            return;
        start = comma + 1;
    }
}

bool LooksLikeAmount(std::string_view argument)
{
    return argument.size() > 1 && argument[0] == '-'
           && ((argument[1] >= '0' && argument[1] <= '9') || argument[1] == '.' || argument[1] == ',');
}

bool AsksFor(std::span<const std::string_view> arguments, std::string_view shortName,
             std::string_view longName)
{
    for (const std::string_view argument : arguments) {
        if (argument == "--")
            return false;
        if (argument == shortName || argument == longName)
            return true;
    }
    return false;
}

// What an option lacking its value should have had.
std::string MissingValue(const std::string &cliMessage)
{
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
    const std::string_view option = std::string_view(cliMessage).substr(0, cliMessage.find(':'));
    for (const auto &[name, need] : kNeeds) {
        if (option == name)
            return "l'option " + std::string(name) + " demande " + std::string(need);
    }
    return "une option demande une valeur";
}

// CLI11 refuses a value given to a flag ("--csv=x") in English; the option
// is named here instead.
std::string RefusedFlagValue(std::span<const std::string_view> arguments)
{
    static const std::string_view kFlags[] = {"--legal", "--list", "--csv", "--version"};
    for (const std::string_view argument : arguments) {
        if (argument == "--")
            break;
        for (const std::string_view flag : kFlags) {
            if (argument.starts_with(flag) && argument.size() > flag.size() && argument[flag.size()] == '=')
                return "l'option " + std::string(flag) + " ne prend pas de valeur : " + Quoted(argument);
        }
    }
    return "ligne de commande invalide";
}

struct RawArguments {
    std::optional<std::string> decimals, triangulation, separator, delimiter, from, to;
    std::vector<std::string> fields, headers, positional;
    bool legal = false, list = false, csv = false, version = false;
};

RawArguments Read(std::span<const std::string_view> arguments)
{
    RawArguments raw;
    CLI::App app;
    app.set_help_flag();
    app.allow_extras();
    const auto last = CLI::MultiOptionPolicy::TakeLast;
    app.add_option("-n", raw.decimals)->multi_option_policy(last);
    app.add_option("--triangulation", raw.triangulation)->multi_option_policy(last);
    app.add_option("--separator", raw.separator)->multi_option_policy(last);
    app.add_option("--delimiter", raw.delimiter)->multi_option_policy(last);
    app.add_option("--from", raw.from)->multi_option_policy(last);
    app.add_option("--to", raw.to)->multi_option_policy(last);
    app.add_option("--field", raw.fields)->allow_extra_args(false);
    app.add_option("--header", raw.headers)->allow_extra_args(false);
    app.add_flag("--legal", raw.legal);
    app.add_flag("--list", raw.list);
    app.add_flag("--csv", raw.csv);
    app.add_flag("--version", raw.version);
    app.add_option("arguments", raw.positional);

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ArgumentMismatch &error) {
        throw UsageError(MissingValue(error.what()));
    } catch (const CLI::ParseError &) {
        throw UsageError(RefusedFlagValue(arguments));
    }
    // What CLI11 does not know: an amount such as "-.5" or "-,5" (the first
    // positional argument, as an amount always is), or an unknown option.
    std::vector<std::string> amounts;
    for (const std::string &extra : app.remaining()) {
        if (extra == "--")
            continue;  // CLI11 keeps the end of the options among the extras
        if (!LooksLikeAmount(extra))
            throw UsageError("option inconnue : " + Quoted(extra));
        amounts.push_back(extra);
    }
    raw.positional.insert(raw.positional.begin(), amounts.begin(), amounts.end());
    return raw;
}

void RefuseOutsideCsv(const RawArguments &raw)
{
    const std::pair<bool, const char *> kCsvOnly[] = {
        {raw.delimiter.has_value(), "--delimiter"}, {!raw.fields.empty(), "--field"},
        {!raw.headers.empty(), "--header"},         {raw.from.has_value(), "--from"},
        {raw.to.has_value(), "--to"},
    };
    for (const auto &[given, name] : kCsvOnly) {
        if (given)
            throw UsageError("l'option " + std::string(name) + " ne sert qu'avec --csv");
    }
}

void ReadCsv(const RawArguments &raw, CliOptions &options)
{
    options.action = CliOptions::Action::Csv;
    if (!raw.from)
        throw UsageError("l'option --csv demande la devise des montants : --from DEVISE");
    if (raw.fields.empty() && raw.headers.empty())
        throw UsageError("l'option --csv demande les colonnes : --field N ou --header NOM");
    options.csv.from = ReadCurrency(*raw.from);
    options.csv.to = raw.to ? ReadCurrency(*raw.to) : kEuro;
    if (raw.delimiter)
        options.csv.delimiter = ReadDelimiter(*raw.delimiter);
    for (const std::string &field : raw.fields)
        ReadColumns(field, options.csv.columns);
    options.csv.headers = raw.headers;
    if (raw.positional.size() > 1)
        throw UsageError("trop d'arguments : " + Quoted(raw.positional[1]));
    if (!raw.positional.empty() && raw.positional[0] != "-")
        options.csvPath = raw.positional[0];
}

} // namespace

CliOptions ParseArguments(std::span<const std::string_view> arguments)
{
    CliOptions options;
    if (AsksFor(arguments, "-h", "--help")) {
        options.action = CliOptions::Action::Help;
        return options;
    }
    const RawArguments raw = Read(arguments);
    if (raw.version) {
        options.action = CliOptions::Action::Version;
        return options;
    }

    if (raw.decimals) {
        const int decimals = ReadDecimals(*raw.decimals);
        options.rules.windowDecimals = decimals;
        options.rules.legalRules.decimals = decimals;
    }
    options.rules.legal = raw.legal;
    if (raw.triangulation) {
        if (!raw.legal)
            throw UsageError("l'option --triangulation ne sert qu'avec --legal");
        options.rules.legalRules.triangulation = ReadTriangulation(*raw.triangulation);
    }
    if (raw.separator)
        options.separator = ReadSeparator(*raw.separator);

    if (raw.list) {
        options.action = CliOptions::Action::List;
        return options;
    }
    if (raw.csv) {
        ReadCsv(raw, options);
        return options;
    }
    RefuseOutsideCsv(raw);

    const auto &positional = raw.positional;
    switch (positional.size()) {
    case 0:
        options.action = CliOptions::Action::Batch;
        return options;
    case 1:
        throw UsageError("devise d'origine manquante après le montant " + Quoted(positional[0]));
    case 2:
    case 3:
        options.action = CliOptions::Action::Convert;
        options.amount = positional[0];
        options.from = ReadCurrency(positional[1]);
        options.to = positional.size() == 3 ? ReadCurrency(positional[2]) : kEuro;
        return options;
    default:
        throw UsageError("trop d'arguments : " + Quoted(positional[3]));
    }
}

std::string UsageText()
{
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

} // namespace convtaux::cli
