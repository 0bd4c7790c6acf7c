#pragma once
// Chooses the locale at start: the one saved in the player preferences, else the one the device's
// language suggests, else English, and saves the choice. Nothing in the launcher starts it; the
// downloaded gameplay runs the routine InitLang returns (StartRoutine or FireAndForget).
//
// The first routine to start marks the process as initialised; any later one, even while the
// first still waits for the localization system, only warns.
#include <string>
#include <string_view>

#include "engine/async/Task.h"

namespace GameCore {

class LocaleInitializer {
public:
    static constexpr std::string_view DefaultLang = "en";
    static constexpr std::string_view saveKey = "language";

    LocaleInitializer() = delete;

    // The saved locale code; empty when none is saved.
    static std::string CurLang();
    // Saves the code; the selected locale is left as it is.
    static void SetLang(const std::string& lang);
    static engine::Task<void> InitLang();

private:
    // The code the device's language asks for when nothing is saved.
    static std::string DeviceLang();

    static inline bool _isInited = false;
};

} // namespace GameCore
