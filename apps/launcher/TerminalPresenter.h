#pragma once
// What the launcher shows in a terminal until the patch screen exists: status lines, a progress
// line with bytes, speed and time left, prompts answered from the keyboard (or at once with
// --yes), and the outcome. It takes plain calls, so whatever drives the start-up (the patch
// flow's events) can be wired to it without it knowing the flow.
//
// On an interactive terminal the progress line is redrawn in place, at most ten times a second;
// into a file or a pipe a progress line is written at most every two seconds and once at the end.
// Prompt answers are read in Poll (the launcher calls it once per frame, in the input phase) and
// always delivered from there, never from inside Prompt, so a handler that raised the prompt has
// returned before its answer arrives.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "apps/launcher/TransferRate.h"

namespace launcher {

class KeyboardInput;

class TerminalPresenter {
public:
    // Seconds on a steady time base.
    using Clock = std::function<double()>;

    struct Settings {
        // Redraw the progress line in place (a terminal); else one line per report.
        bool interactive = false;
        // Answer every prompt with its first choice.
        bool assumeYes = false;
        int barWidth = 24;
    };

    // `input` may be null (no keyboard): prompts then take their end-of-input choice.
    TerminalPresenter(std::ostream& out, KeyboardInput* input, Settings settings, Clock clock = SteadySeconds());

    static Clock SteadySeconds();

    void Status(std::string_view text);
    void Progress(std::int64_t downloaded, std::int64_t total);
    // Shows `question` with its numbered choices; `answer` later gets the index picked. An answer
    // is a choice's number, its text or the start of only one of them, in any case. When the input
    // ends first, `choiceAtEndOfInput` is taken. A new prompt replaces one still waiting (whose
    // answer never comes).
    void Prompt(std::string question, std::vector<std::string> choices, std::function<void(int)> answer,
        int choiceAtEndOfInput);
    // Drops the waiting prompt: its answer never comes (for a receiver that is going away).
    void CancelPrompt();
    bool IsPrompting() const { return prompt_.has_value(); }
    // Reads typed answers and delivers the waiting prompt's answer.
    void Poll();
    void Outcome(bool success, std::string_view error, bool needReboot);

    // The progress line's text: bar, percent, "done / total", speed and time left; without a
    // total, only the bytes done and the speed.
    static std::string ProgressLine(
        std::int64_t downloaded, std::int64_t total, std::optional<double> bytesPerSecond, int barWidth);
    // The index `answer` picks among `choices`, or none.
    static std::optional<int> ParseChoice(std::string_view answer, const std::vector<std::string>& choices);

private:
    struct PendingPrompt {
        std::vector<std::string> choices;
        std::function<void(int)> answer;
        int choiceAtEndOfInput = 0;
    };

    void EndLiveLine();
    void Deliver(int choice, std::string_view how);

    std::ostream& out_;
    KeyboardInput* input_;
    Settings settings_;
    Clock clock_;
    TransferRate rate_;
    std::optional<PendingPrompt> prompt_;
    bool liveLine_ = false;
    std::optional<double> lastProgressDraw_;
    bool completeShown_ = false;
};

} // namespace launcher
