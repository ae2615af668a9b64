#include "tools/cli/french_messages.h"

#include <cerrno>
#include <string_view>
#include <utility>

#include "tools/cli/printable_text.h"

namespace convtaux::cli {

std::string AmountRefusal(std::string_view amountText)
{
    return "montant invalide : « " + Printable(amountText) + " »";
}

std::string ArithmeticFailure(ArithmeticFault fault)
{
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
    for (const auto &[number, text] : kTexts) {
        if (number == code)
            return std::string(text);
    }
    return "erreur système " + std::to_string(code);
}

} // namespace convtaux::cli
