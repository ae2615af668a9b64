#pragma once
// The library shows its own messages in French, in boxes; convtaux-report
// captures them and tells them on standard error in English.
//   EnglishLibraryNote(" Création du fichier d'erreur IMPOSSIBLE !")
//       == "the log file cannot be created"
#include <string>
#include <string_view>

namespace convtaux::report {

// The English meaning of one of the library's messages; a message it does
// not know is given back, trimmed, between quotes.
std::string EnglishLibraryNote(std::string_view text);

} // namespace convtaux::report
