/*
 * Turns successive lists of plain items into log lines by remembering, per key, the last line
 * written and its time. An item is written when it is new, or when its line differs and, unless it
 * is a dialog, the interval has passed.
 */
#include "apps/launcher/PlainLog.h"

namespace launcher {

int PlainLog::Write(const std::vector<PlainItem>& items)
{
    const double now = clock_();
    for (auto& [key, written] : written_) {
        written.seen = false;
    }
    int count = 0;
    std::string out;
    for (const PlainItem& item : items) {
        // Dialogs and canvas elements never share an address, but keep them apart all the same.
        const std::uintptr_t key = item.dialog ? ~item.key : item.key;
        auto [it, added] = written_.try_emplace(key);
        Written& written = it->second;
        written.seen = true;
        if (!added && (written.line == item.line || (!item.dialog && now - written.at < interval_))) {
            continue;
        }
        written.line = item.line;
        written.at = now;
        out += item.line;
        out += '\n';
        ++count;
    }
    // An item absent from this call is forgotten, so it is written without delay on return.
    std::erase_if(written_, [](const auto& entry) { return !entry.second.seen; });
    if (count > 0) {
        out_ << out << std::flush;
    }
    return count;
}

void PlainLog::Note(const std::string& line) { out_ << line << '\n' << std::flush; }

} // namespace launcher
