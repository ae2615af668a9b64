#pragma once
// Every text the converter window shows in a message box or in place of a
// page, written here once; the window's code and its tests both read them.
// The message boxes add the full stop to a message that lacks one.

namespace convtaux::window_messages {

// A key other than a digit, a separator or Backspace in an amount field.
inline constexpr char kNotANumber[] = "Ce caractère n'est pas un NOMBRE !!!";

// "Appliquer les modifications": the rate was taken, or refused.
inline constexpr char kRateAccepted[] = "Format du taux Correct !";
inline constexpr char kRateRefused[] = "Format du taux érroné !";

// Closing with changes not saved: the question, and the answer to "No".
inline constexpr char kSaveChanges[] = "Enregistrer les modifications ?";
inline constexpr char kGoodbye[] = "Bye Bye";

// The settings file could not be written, whichever step failed.
inline constexpr char kSettingsNotSaved[] = "Unable to write to Convtaux.ini";

// An event handler stopped on something that is not a std::exception.
inline constexpr char kUnknownException[] = "Unknown exception";

// The help window's page when the help file is missing; %1 is its name.
inline constexpr char kHelpFileMissing[] = "Le fichier d'aide %1 est introuvable.";

} // namespace convtaux::window_messages
