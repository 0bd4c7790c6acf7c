#include "apps/launcher/KeyDecoder.h"

namespace launcher {

namespace {

using Kind = TerminalKey::Kind;

TerminalKey Arrow(char final)
{
    switch (final) {
    case 'A':
        return {Kind::Up};
    case 'B':
        return {Kind::Down};
    case 'C':
        return {Kind::Right};
    case 'D':
        return {Kind::Left};
    case 'Z':
        return {Kind::BackTab};
    case 'M':
        return {Kind::Enter}; // the keypad's Enter in application mode (ESC O M)
    default:
        return {Kind::Other};
    }
}

} // namespace

std::vector<TerminalKey> KeyDecoder::Feed(std::string_view bytes)
{
    pending_.append(bytes);
    std::vector<TerminalKey> keys;
    std::size_t i = 0;
    const std::string& in = pending_;
    while (i < in.size()) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c != 0x1B) {
            if (c == '\r' || c == '\n') {
                keys.push_back({Kind::Enter});
                // CR LF from a terminal that sends both is one Enter.
                if (c == '\r' && i + 1 < in.size() && in[i + 1] == '\n') {
                    ++i;
                }
            } else if (c == '\t') {
                keys.push_back({Kind::Tab});
            } else if (c == 0x7F || c == 0x08) {
                keys.push_back({Kind::Backspace});
            } else if (c >= '0' && c <= '9') {
                keys.push_back({Kind::Digit, c - '0'});
            } else if (c >= 0x20 && c < 0x7F) {
                keys.push_back({Kind::Char, 0, std::string(1, static_cast<char>(c))});
            } else if (c >= 0xC0) {
                // One key per character, with its continuation bytes (those still to come are
                // waited for); a broken sequence is an Other key.
                const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
                std::size_t end = i + 1;
                while (end < in.size() && end < i + length && (static_cast<unsigned char>(in[end]) & 0xC0) == 0x80) {
                    ++end;
                }
                if (end == in.size() && end < i + length) {
                    break;
                }
                if (end == i + length && c < 0xF8) {
                    keys.push_back({Kind::Char, 0, in.substr(i, length)});
                } else {
                    keys.push_back({Kind::Other});
                }
                i = end;
                continue;
            } else if (c < 0x80) {
                keys.push_back({Kind::Other});
            }
            // A stray continuation byte is no key.
            ++i;
            continue;
        }
        if (i + 1 >= in.size()) {
            break;
        }
        const char introducer = in[i + 1];
        if (introducer != '[' && introducer != 'O') {
            // ESC before anything else: Escape, then that key on its own.
            keys.push_back({Kind::Escape});
            ++i;
            continue;
        }
        // Parameters and intermediates, then the final byte.
        std::size_t j = i + 2;
        while (
            j < in.size() && static_cast<unsigned char>(in[j]) >= 0x20 && static_cast<unsigned char>(in[j]) <= 0x3F) {
            ++j;
        }
        if (j >= in.size()) {
            break;
        }
        const bool plainArrow = j == i + 2;
        // ESC [ M begins a mouse report, never the keypad's Enter.
        const bool keypadForm = in[j] != 'M' || introducer == 'O';
        keys.push_back(plainArrow && keypadForm ? Arrow(in[j]) : TerminalKey {Kind::Other});
        i = j + 1;
    }
    pending_.erase(0, i);
    return keys;
}

std::vector<TerminalKey> KeyDecoder::Flush()
{
    std::vector<TerminalKey> keys;
    if (pending_ == "\033") {
        keys.push_back({Kind::Escape});
    }
    pending_.clear();
    return keys;
}

} // namespace launcher
