/*
 * Every byte either moves column_ or goes through draw, which overwrites the cell there or appends
 * one. Line feed, a filled last column and end all finish in take, which hands out the row and
 * resets the state for the next. The caller must use each returned line, since no copy is kept.
 */
#include "pc/video/screen_line.h"

namespace pc::video {
namespace {

constexpr uint8_t kBel = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kReturn = 13;
constexpr size_t kTabStop = 8;

}  // namespace

std::optional<std::string> ScreenLine::put(uint8_t code) {
    switch (code) {
        case kBel:
            return std::nullopt;
        case kBackspace:
            if (column_ > 0) --column_;
            return std::nullopt;
        case kReturn:
            column_ = 0;
            return std::nullopt;
        case kLineFeed:
            return take();
        case kTab: {
            // Blanks, as the teletype writes them; the last column's wraps the row.
            std::optional<std::string> ended;
            // At least one blank is drawn, so a TAB at column 8 goes on to 16; a wrap stops it
            // early.
            do ended = draw(' ');
            while (!ended && column_ % kTabStop != 0);
            return ended;
        }
        default:
            return draw(code);
    }
}

std::optional<std::string> ScreenLine::end() {
    if (!begun_) return std::nullopt;
    return take();
}

std::optional<std::string> ScreenLine::draw(uint8_t glyph) {
    if (cells_.size() <= column_) cells_.resize(column_ + 1, ' ');
    cells_[column_++] = static_cast<char>(glyph);
    begun_ = true;
    if (columns_ > 0 && column_ == static_cast<size_t>(columns_)) return take();
    return std::nullopt;
}

std::string ScreenLine::take() {
    std::string line = std::move(cells_);
    // With no glyph but blanks, npos + 1 is 0 and the line comes out empty.
    line.erase(line.find_last_not_of(' ') + 1);
    cells_.clear();
    column_ = 0;
    begun_ = false;
    return line;
}

}  // namespace pc::video
