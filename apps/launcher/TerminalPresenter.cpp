/*
 * Writes the patch flow's messages to a stream and collects answers without blocking. Status,
 * Progress and Outcome print directly, while Prompt prints the question and parks its callback
 * until a later Poll finds an answer, so Poll has to be called repeatedly. In interactive mode
 * progress is redrawn in place on one live line, which EndLiveLine must close before other text is
 * printed. Otherwise each update is a line of its own, at a slower pace.
 */
#include "apps/launcher/TerminalPresenter.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "apps/launcher/KeyboardInput.h"
#include "apps/launcher/ProgressFormat.h"

namespace launcher {

namespace {

// Both are the least number of seconds between two progress outputs, on a terminal and in a log.
constexpr double kInteractiveRedraw = 0.1;
constexpr double kLoggedInterval = 2.0;

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(
        lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

TerminalPresenter::TerminalPresenter(std::ostream& out, KeyboardInput* input, Settings settings, Clock clock)
    : out_(out), input_(input), settings_(settings), clock_(std::move(clock))
{
}

TerminalPresenter::Clock TerminalPresenter::SteadySeconds()
{
    return [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
}

void TerminalPresenter::EndLiveLine()
{
    // A live progress line has no newline yet; without this one the next text would be appended to
    // it.
    if (liveLine_) {
        out_ << '\n';
        liveLine_ = false;
    }
}

void TerminalPresenter::Status(std::string_view text)
{
    EndLiveLine();
    out_ << "* " << text << '\n' << std::flush;
}

std::string TerminalPresenter::ProgressLine(
    std::int64_t downloaded, std::int64_t total, std::optional<double> bytesPerSecond, int barWidth)
{
    const std::string speed = FormatSpeed(bytesPerSecond);
    // Without a known total there is no fraction or time left to work out, so only the amount and
    // speed are shown.
    if (total <= 0) {
        return FormatBytes(downloaded) + " downloaded  " + speed;
    }
    const double fraction = static_cast<double>(downloaded) / static_cast<double>(total);
    char percent[16];
    // The cast drops decimals, so 99.9 percent reads 99% and 100% appears only once the total is
    // reached.
    std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0));
    return ProgressBar(fraction, barWidth) + " " + percent + "  " + FormatBytes(downloaded) + " / " + FormatBytes(total)
        + "  " + speed + "  " + FormatTimeLeft(TimeLeft(total - downloaded, bytesPerSecond)) + " left";
}

void TerminalPresenter::Progress(std::int64_t downloaded, std::int64_t total)
{
    const double now = clock_();
    // Each call feeds the rate, including those that draw nothing, so the speed does not depend on
    // the redraw interval.
    rate_.Add(now, downloaded);
    const bool complete = total > 0 && downloaded >= total;
    // The finished state skips the interval but is drawn once. An unfinished report resets the
    // flag, so a following download gets its own final line.
    if (!complete) {
        completeShown_ = false;
    } else if (completeShown_) {
        return;
    }
    const double interval = settings_.interactive ? kInteractiveRedraw : kLoggedInterval;
    if (!complete && lastProgressDraw_ && now - *lastProgressDraw_ < interval) {
        return;
    }
    lastProgressDraw_ = now;
    completeShown_ = complete;
    const std::string line = ProgressLine(downloaded, total, rate_.BytesPerSecond(), settings_.barWidth);
    if (settings_.interactive) {
        // Returns to the start of the line and clears it, so a shorter text leaves no remains of a
        // longer one.
        out_ << "\r\033[K" << line << std::flush;
        liveLine_ = true;
        return;
    }
    out_ << line << '\n' << std::flush;
}

void TerminalPresenter::Prompt(
    std::string question, std::vector<std::string> choices, std::function<void(int)> answer, int choiceAtEndOfInput)
{
    EndLiveLine();
    out_ << "? " << question << '\n';
    for (std::size_t i = 0; i < choices.size(); ++i) {
        out_ << "  [" << i + 1 << "] " << choices[i] << '\n';
    }
    if (settings_.interactive && !settings_.assumeYes) {
        out_ << "> ";
    }
    out_ << std::flush;
    // Kept within the choices so Deliver can index with it: with two choices, 5 becomes 1.
    const int fallback = choices.empty() ? 0 : std::clamp(choiceAtEndOfInput, 0, static_cast<int>(choices.size()) - 1);
    // A prompt still pending is replaced, and its callback is then never called.
    prompt_ = PendingPrompt {std::move(choices), std::move(answer), fallback};
}

void TerminalPresenter::CancelPrompt() { prompt_.reset(); }

// Needs a pending prompt and, when it has choices, an index within them.
void TerminalPresenter::Deliver(int choice, std::string_view how)
{
    // Taken out first: the answer may raise the next prompt.
    PendingPrompt prompt = std::move(*prompt_);
    prompt_.reset();
    if (!prompt.choices.empty()) {
        out_ << "> " << prompt.choices[static_cast<std::size_t>(choice)] << how << '\n' << std::flush;
    }
    if (prompt.answer) {
        prompt.answer(choice);
    }
}

void TerminalPresenter::Poll()
{
    if (!prompt_) {
        return;
    }
    if (settings_.assumeYes || prompt_->choices.empty()) {
        Deliver(0, settings_.assumeYes ? " (--yes)" : "");
        return;
    }
    // Unusable lines are consumed and asked again within the same call. The first valid one ends
    // the call, so lines typed ahead remain for the next prompt.
    while (prompt_ && input_) {
        const std::optional<std::string> line = input_->TryReadLine();
        if (!line) {
            break;
        }
        if (const auto choice = ParseChoice(*line, prompt_->choices)) {
            Deliver(*choice, "");
            return;
        }
        out_ << "Please answer with a number from 1 to " << prompt_->choices.size() << ".\n";
        if (settings_.interactive) {
            out_ << "> ";
        }
        out_ << std::flush;
    }
    // Checked after the loop, so an answer already piped in wins over the fallback even if the
    // input has ended.
    if (prompt_ && (!input_ || input_->AtEnd())) {
        Deliver(prompt_->choiceAtEndOfInput, " (no input)");
    }
}

void TerminalPresenter::Outcome(bool success, std::string_view error, bool needReboot)
{
    EndLiveLine();
    if (!success) {
        out_ << "Patch failed" << (error.empty() ? std::string() : ": " + std::string(error)) << '\n' << std::flush;
        return;
    }
    if (needReboot) {
        out_ << "Patch complete; restart the launcher to load the new content.\n" << std::flush;
        return;
    }
    out_ << "Patch complete.\n" << std::flush;
}

// Turns a typed answer into a zero-based index: "2" gives 1. Otherwise the text is compared
// without regard to case, and an exact match wins at once. A prefix counts only when it fits a
// single choice: with "Retry" and "Restart", "ret" gives the first and "re" gives none.
std::optional<int> TerminalPresenter::ParseChoice(std::string_view answer, const std::vector<std::string>& choices)
{
    const std::string_view trimmed = Trim(answer);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    if (std::all_of(trimmed.begin(), trimmed.end(), [](unsigned char c) { return std::isdigit(c); })) {
        // At most six digits reach stoi, so it cannot overflow and throw.
        if (trimmed.size() > 6) {
            return std::nullopt;
        }
        const int number = std::stoi(std::string(trimmed));
        if (number >= 1 && number <= static_cast<int>(choices.size())) {
            return number - 1;
        }
        return std::nullopt;
    }
    const std::string wanted = Lower(trimmed);
    std::optional<int> byPrefix;
    int prefixMatches = 0;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const std::string choice = Lower(choices[i]);
        if (choice == wanted) {
            return static_cast<int>(i);
        }
        if (choice.starts_with(wanted)) {
            byPrefix = static_cast<int>(i);
            ++prefixMatches;
        }
    }
    return prefixMatches == 1 ? byPrefix : std::nullopt;
}

} // namespace launcher
