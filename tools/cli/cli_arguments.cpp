#include "tools/cli/cli_arguments.h"

#include <vector>

namespace convtaux::cli {
namespace {

std::string Quoted(std::string_view text)
{
    return "« " + std::string(text) + " »";
}

int ReadDecimals(std::string_view text)
{
    int value = 0;
    bool valid = !text.empty() && text.size() <= 2;
    for (const char c : text) {
        if (c < '0' || c > '9')
            valid = false;
        else
            value = value * 10 + (c - '0');
    }
    if (!valid || value > 12)
        throw UsageError("nombre de décimales invalide : " + Quoted(text) + " (de 0 à 12)");
    return value;
}

CurrencyCode ReadCurrency(std::string_view text)
{
    const auto code = FindCurrency(text);
    if (!code)
        throw UsageError("devise inconnue : " + Quoted(text));
    return *code;
}

bool LooksLikeAmount(std::string_view argument)
{
    return argument.size() > 1 && argument[0] == '-'
           && ((argument[1] >= '0' && argument[1] <= '9') || argument[1] == '.' || argument[1] == ',');
}

} // namespace

CliOptions ParseArguments(std::span<const std::string_view> arguments)
{
    CliOptions options;
    std::vector<std::string_view> positional;
    bool list = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-"
            || LooksLikeAmount(argument)) {
            positional.push_back(argument);
        } else if (argument == "--help" || argument == "-h") {
            options.action = CliOptions::Action::Help;
            return options;
        } else if (argument == "--list") {
            list = true;
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-n") {
            if (i + 1 == arguments.size())
                throw UsageError("l'option -n demande un nombre de décimales");
            options.decimals = ReadDecimals(arguments[++i]);
        } else if (argument.starts_with("-n")) {
            options.decimals = ReadDecimals(argument.substr(2));
        } else {
            throw UsageError("option inconnue : " + Quoted(argument));
        }
    }

    if (list) {
        options.action = CliOptions::Action::List;
        return options;
    }
    switch (positional.size()) {
    case 0:
        options.action = CliOptions::Action::Batch;
        return options;
    case 1:
        throw UsageError("devise d'origine manquante après le montant " + Quoted(positional[0]));
    case 2:
    case 3:
        options.action = CliOptions::Action::Convert;
        options.amount = std::string(positional[0]);
        options.from = ReadCurrency(positional[1]);
        options.to = positional.size() == 3 ? ReadCurrency(positional[2]) : kEuro;
        return options;
    default:
        throw UsageError("trop d'arguments : " + Quoted(positional[3]));
    }
}

std::string UsageText()
{
    return "Usage : convtaux-cli [-n N] MONTANT DE [VERS]\n"
           "        convtaux-cli [-n N] < fichier\n"
           "        convtaux-cli --list | --help\n"
           "\n"
           "Convertit MONTANT de la devise DE vers la devise VERS (l'euro par défaut)\n"
           "aux taux officiels, et affiche le résultat seul sur une ligne.\n"
           "\n"
           "Devises : FRF BEF DEM ESP IEP ITL LUF NLG ATS PTE FIM EUR (majuscules ou\n"
           "minuscules).\n"
           "\n"
           "  -n N     nombre de décimales, de 0 à 12 (2 par défaut)\n"
           "  --list   affiche la table des devises et de leurs taux\n"
           "  --help   affiche cette aide\n"
           "\n"
           "Sans MONTANT, lit l'entrée standard : une conversion par ligne,\n"
           "« MONTANT DE [VERS] », et écrit une ligne de résultat par ligne lue (vide\n"
           "pour une ligne en erreur, signalée sur la sortie d'erreur avec son numéro).\n"
           "Le séparateur décimal est celui de la langue de l'utilisateur (LC_ALL,\n"
           "LC_NUMERIC, LANG).\n"
           "\n"
           "Code de retour : 0 tout est converti, 1 une conversion a échoué, 2 erreur\n"
           "d'utilisation.\n";
}

} // namespace convtaux::cli
