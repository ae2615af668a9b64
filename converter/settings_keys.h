#pragma once
// The keys of the settings file, section "Param", with the value each one
// stands for while the file or the key is missing.  The converter state
// starts from these values, loading falls back to them, and saving writes
// the keys in the order LabelDevise, LabelDevDest, FFTaux, DevDestTaux.
//
//   state.LabelDevise = kMainCurrencySettings.defaultLabel;   // "Francs FRANCAIS"
//   file.Read("Param", kMainCurrencySettings.rateKey, FormatGeneral(6.55957L, format));

namespace convtaux {

inline constexpr const char *kSettingsSection = "Param";

// One currency of the file: its label and its rate (units per euro; 0 = no
// currency chosen).  A label falls back to its default together with its rate.
struct CurrencySettingsKeys {
    const char *labelKey;
    const char *defaultLabel;
    const char *rateKey;
    long double defaultRate;
};

inline constexpr CurrencySettingsKeys kMainCurrencySettings{"LabelDevise", "Francs FRANCAIS",
                                                            "FFTaux", 6.55957L};
inline constexpr CurrencySettingsKeys kDestinationSettings{"LabelDevDest", "DEVISE Destination",
                                                           "DevDestTaux", 0.0L};

} // namespace convtaux
