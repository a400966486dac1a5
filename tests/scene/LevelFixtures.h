#pragma once

// The level maps that tests/tools/level_reference.py, a separate reading of the generator,
// wrote for fixed states of the random generator, and the same text made from a map here.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Random.h"
#include "scene/LevelMap.h"

namespace level_fixtures {

struct LevelFixture {
    uint32_t start = 0;  // the generator's state before the generation
    int draws = 0;
    std::vector<ClevelRoom> rooms;
    std::vector<std::string> map;  // 48 lines, two characters a cell
};

inline std::string fixturePath(const std::string& name) {
    return std::string(TARVEL_SOURCE_DIR) + "/tests/scene/levels/" + name;
}

inline std::vector<std::string> readLines(const std::string& name) {
    std::ifstream in(fixturePath(name), std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline LevelFixture readLevel(const std::string& name) {
    const std::vector<std::string> lines = readLines(name + ".txt");
    LevelFixture level;
    size_t at = 0;
    auto number = [&](const char* key) {
        std::istringstream line(lines.at(at++));
        std::string word;
        long long value = -1;
        line >> word >> value;
        if (word != key) throw std::runtime_error(name + ": expected " + key);
        return value;
    };
    level.start = uint32_t(number("start"));
    level.draws = int(number("draws"));
    const auto count = number("rooms");
    for (long long n = 0; n < count; ++n) {
        std::istringstream line(lines.at(at++));
        ClevelRoom room;
        line >> room.kind >> room.height >> room.firstRow >> room.firstColumn >> room.lastRow >>
            room.lastColumn;
        level.rooms.push_back(room);
    }
    if (lines.at(at++) != "map") throw std::runtime_error(name + ": expected map");
    level.map.assign(lines.begin() + long(at), lines.begin() + long(at) + ClevelMap::kSide);
    return level;
}

// ".." empty, "  " outside, "++" door, a room's value as two base-36 digits.
inline std::vector<std::string> mapText(const ClevelMap& level) {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<std::string> lines;
    for (int r = 0; r < ClevelMap::kSide; ++r) {
        std::string line;
        for (int c = 0; c < ClevelMap::kSide; ++c) {
            const int32_t v = level.map[r][c];
            if (v == ClevelMap::EMPTY)
                line += "..";
            else if (v == ClevelMap::OUTSIDE)
                line += "  ";
            else if (v == ClevelMap::DOOR)
                line += "++";
            else if (v > 0 && v < 36 * 36)
                line += {digits[v / 36], digits[v % 36]};
            else
                line += "??";
        }
        lines.push_back(line);
    }
    return lines;
}

inline std::vector<ClevelRoom> roomsOf(const ClevelMap& level) {
    return {level.rooms, level.rooms + level.roomCount};
}

// The map, records and draw count of a generation against a fixture.
inline void expectLevel(const ClevelMap& level, const LevelFixture& fixture) {
    EXPECT_EQ(roomsOf(level), fixture.rooms);
    const std::vector<std::string> text = mapText(level);
    for (int r = 0; r < ClevelMap::kSide; ++r) EXPECT_EQ(text[r], fixture.map.at(r)) << "row " << r;
}

// Draws from the shared generator, counting them.
struct CountingDraws : CdrawSource {
    int count = 0;
    int draw() override {
        ++count;
        return randomNext();
    }
};

// Hands out a script of values; running dry is a fault of the test's script.
struct ScriptedDraws : CdrawSource {
    std::deque<int> values;
    int used = 0;
    int draw() override {
        if (values.empty()) throw std::runtime_error("the scripted draws ran out");
        ++used;
        const int v = values.front();
        values.pop_front();
        return v;
    }
};

}  // namespace level_fixtures
