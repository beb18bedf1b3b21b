// The busy backdrop: the game's character screen and stash, built from what a real
// screenshot of them measures (see game_scene.hpp).
#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "support/game_scene.hpp"

namespace pellora::test {
namespace {

constexpr int bottom_margin = 40;
constexpr int slot_reach = 520;  // the slots lie within this of the stash
constexpr Rgb busy_ground{21, 23, 22};
constexpr Rgb hatch_dark{56, 59, 55}, hatch_light{63, 66, 62};  // luma 57 and 64
constexpr Rgb slot_border{122, 126, 120};
constexpr Rgb slot_inside{17, 18, 17};

// The same screen from every standard library: the generator's own numbers, never
// its distributions, which differ between them.
class Dice {
  public:
    explicit Dice(std::uint32_t seed) : random_(seed + 1) {}
    int between(int lo, int hi) {
        return lo + static_cast<int>(random_() % static_cast<std::uint32_t>(hi - lo + 1));
    }
    bool percent(int chance) { return between(0, 99) < chance; }

  private:
    std::minstd_rand random_;
};

Rgb grey(int luma, int tint = 0) {
    return {luma + tint, luma, luma - tint};
}

// An item's icon: a dark ground and darker parts, some greys, and a few bright
// highlights (edges catching the light, small shiny parts).
void paint_icon(std::vector<FilledBox>& out, const Box& b, Dice& dice) {
    out.push_back({b, grey(dice.between(26, 40), dice.between(-3, 3))});
    for (int n = dice.between(1, 3); n > 0; --n) {
        const int w = b.w * dice.between(30, 80) / 100, h = b.h * dice.between(30, 80) / 100;
        out.push_back(
            {{b.x + dice.between(2, b.w - w - 2), b.y + dice.between(2, b.h - h - 2), w, h},
             grey(dice.between(8, 24))});
    }
    for (int n = dice.between(1, 2); n > 0; --n) {
        const int w = b.w * dice.between(10, 35) / 100, h = b.h * dice.between(10, 35) / 100;
        out.push_back(
            {{b.x + dice.between(2, b.w - w - 2), b.y + dice.between(2, b.h - h - 2), w, h},
             grey(dice.between(52, 90))});
    }
    for (int n = dice.between(3, 7); n > 0; --n) {
        const int luma = dice.between(120, 230);
        Box stroke;
        if (dice.percent(60)) {
            stroke.w = b.w * dice.between(15, 45) / 100;
            stroke.h = dice.between(1, 2);
        } else {
            stroke.w = dice.between(1, 2);
            stroke.h = b.h * dice.between(15, 45) / 100;
        }
        stroke.x = b.x + dice.between(2, b.w - stroke.w - 2);
        stroke.y = b.y + dice.between(2, b.h - stroke.h - 2);
        out.push_back({stroke, grey(luma)});
    }
    for (int n = dice.between(2, 5); n > 0; --n) {
        const int side = dice.between(2, 6);
        out.push_back({{b.x + dice.between(2, b.w - side - 2),
                        b.y + dice.between(2, b.h - side - 2), side, side},
                       grey(dice.between(150, 240))});
    }
}

// Footprints in cells; most items take one.
struct Footprint {
    int w, h, weight;
};
constexpr std::array<Footprint, 7> footprints{
    {{1, 1, 55}, {2, 1, 12}, {1, 2, 12}, {2, 2, 10}, {3, 1, 5}, {3, 2, 4}, {5, 2, 2}}};

Footprint pick_footprint(Dice& dice) {
    int roll = dice.between(0, 99);
    for (const auto& f : footprints) {
        if (roll < f.weight) return f;
        roll -= f.weight;
    }
    return footprints[0];
}

std::string label_for(const std::string& name, std::size_t index, const ShortNames& shorts) {
    if (const auto it = shorts.find(name); it != shorts.end()) return it->second;
    if (shorts.empty()) return {};
    // A name the catalogue lacks gets another item's short name: still a real word.
    auto it = shorts.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(index % shorts.size()));
    return it->second;
}

void add_stash(GameScreen& screen, int width, int height, int cell,
               const std::vector<std::string>& names, const ShortNames& shorts) {
    const int slots_width = std::min(slot_reach, width / 3);
    const int cols = std::max(4, (width - slots_width) / cell);
    const int rows = std::max(2, (height - bottom_margin) / cell);
    const int left = width - cols * cell;
    screen.boxes.push_back({{left, 0, cols * cell, rows * cell}, hatch_dark, hatch_light});
    Dice lines(7);
    for (int c = 0; c <= cols; ++c)
        screen.boxes.push_back({{left + c * cell, 0, 1, rows * cell}, grey(lines.between(64, 88))});
    for (int r = 0; r <= rows; ++r)
        screen.boxes.push_back({{left, r * cell, cols * cell, 1}, grey(lines.between(64, 88))});

    std::vector<bool> taken(static_cast<std::size_t>(cols * rows), false);
    const auto free = [&](int c, int r, const Footprint& f) {
        if (c + f.w > cols || r + f.h > rows) return false;
        for (int y = r; y < r + f.h; ++y)
            for (int x = c; x < c + f.w; ++x)
                if (taken[static_cast<std::size_t>(y * cols + x)]) return false;
        return true;
    };
    Dice dice(20261218);
    for (int i = 0; i < cols * rows && screen.items.size() < names.size(); ++i) {
        const int c = i % cols, r = i / cols;
        if (taken[static_cast<std::size_t>(i)] || dice.percent(18)) continue;
        Footprint f = pick_footprint(dice);
        if (!free(c, r, f)) f = footprints[0];
        for (int y = r; y < r + f.h; ++y)
            for (int x = c; x < c + f.w; ++x) taken[static_cast<std::size_t>(y * cols + x)] = true;
        const Box box{left + c * cell + 1, r * cell + 1, f.w * cell - 1, f.h * cell - 1};
        const std::size_t index = screen.items.size();
        screen.items.push_back({box, names[index], false});
        paint_icon(screen.boxes, box, dice);
        const std::string label = label_for(names[index], index, shorts);
        if (!label.empty())
            screen.labels.push_back({box.x + box.w - 3, box.y + 2, label, box.x + 2});
    }
}

// The character's equipment slots in columns left of the stash.
void add_slots(GameScreen& screen, int width, int cell) {
    static const char* const titles[] = {
        "EARPIECE", "HEADWEAR", "FACE COVER", "EYEWEAR",  "ARMBAND", "BODY ARMOR", "ON SLING",
        "ON BACK",  "HOLSTER",  "SCABBARD",   "TACTICAL", "POCKETS", "BACKPACK",   "POUCH"};
    const int slots_width = std::min(slot_reach, width / 3);
    const int stash_left = width - std::max(4, (width - slots_width) / cell) * cell;
    Dice dice(1105);
    std::size_t title = 0;
    for (int right = stash_left - 24; right - 130 > stash_left - slots_width; right -= 170) {
        for (int top = 40;; top += 28) {
            const Box slot{right - dice.between(96, 130), top, 0, dice.between(64, 130)};
            Box b = slot;
            b.w = right - slot.x;
            if (b.y + b.h > screen.boxes.front().box.h - bottom_margin) break;
            screen.labels.push_back(
                {right, top - 16, titles[title++ % std::size(titles)], right - 160});
            screen.boxes.push_back({b, slot_border});
            screen.boxes.push_back({{b.x + 1, b.y + 1, b.w - 2, b.h - 2}, slot_inside});
            if (dice.percent(50))
                paint_icon(screen.boxes, {b.x + 6, b.y + 6, b.w - 12, b.h - 12}, dice);
            top += b.h;
        }
    }
}

}  // namespace

GameScreen busy_screen(int width, int height, int cell, const std::vector<std::string>& names,
                       const ShortNames& shorts) {
    GameScreen screen;
    screen.boxes.push_back({{0, 0, width, height}, busy_ground});
    add_stash(screen, width, height, cell, names, shorts);
    add_slots(screen, width, cell);
    return screen;
}

}  // namespace pellora::test
