#pragma once
// Every fixed value that more than one component shares. Nothing here is read from a file
// or changed at run time.

#include <array>
#include <filesystem>
#include <string_view>

namespace vexling {

struct GrudgeLevel {
  int level;
  std::string_view color;  // "#RRGGBB"
  int size;                // nominal pet size in pixels
  std::string_view label;  // mood label shown to the user
  std::string_view image_name;
};

inline constexpr std::array<GrudgeLevel, 11> GRUDGE_LEVELS{{
    {0, "#4CAF50", 60, "平静", "BgSub_0%.png"},
    {10, "#66BB6A", 65, "微微不爽", "BgSub_10%.png"},
    {20, "#9CCC65", 70, "有点烦", "BgSub_20%.png"},
    {30, "#CDDC39", 75, "开始不爽", "BgSub_30%.png"},
    {40, "#FFC107", 80, "明显烦躁", "BgSub_40%.png"},
    {50, "#FF9800", 85, "相当生气", "BgSub_50%.png"},
    {60, "#FF5722", 90, "怒气上升", "BgSub_60%.png"},
    {70, "#F44336", 95, "非常愤怒", "BgSub_70%.png"},
    {80, "#D32F2F", 100, "暴怒", "BgSub_80%.png"},
    {90, "#B71C1C", 105, "狂暴", "BgSub_90%.png"},
    {100, "#880E4F", 110, "彻底黑化", "BgSub_100%.png"},
}};

// The row of a level; any level that is not 0, 10, ..., 100 gives the row of level 0.
const GrudgeLevel& grudge_level(int level);

// The one level rule: grudge / 10 rounded half to even, times 10, clamped to 0..100.
int level_for_grudge(double grudge);

// The picture folder of a program whose executable lies in exe_dir: "share/vexling/抠图"
// beside exe_dir (an installed tree, e.g. /usr/bin and /usr/share) when it exists, else
// "抠图" in exe_dir (a build tree), even when missing: the pet is then drawn as a disc.
std::filesystem::path find_pet_image_dir(const std::filesystem::path& exe_dir);
// find_pet_image_dir for the running executable, found once.
const std::filesystem::path& pet_image_dir();
std::filesystem::path pet_image_path(int level);

inline constexpr int PET_CANVAS_SIZE = 160;
// The longest complaint taken, in bytes of UTF-8 after trimming.
inline constexpr std::size_t MAX_COMPLAINT_BYTES = std::size_t{1} << 20;
inline constexpr std::string_view TRANSPARENT_COLOR = "#F0F0F0";
inline constexpr std::string_view DIALOG_BG = "#1E1E1E";
inline constexpr std::string_view DIALOG_FG = "#E0E0E0";
inline constexpr std::string_view ACCENT_COLOR = "#FF6B6B";
inline constexpr std::string_view INPUT_BG = "#333333";
inline constexpr std::string_view INPUT_FG = "#FFFFFF";
inline constexpr std::string_view BUTTON_BG = "#4A4A4A";
inline constexpr std::string_view BUTTON_FG = "#FFFFFF";
inline constexpr std::string_view BUTTON_HOVER = "#5A5A5A";
inline constexpr std::string_view FONT_FAMILY = "Microsoft YaHei";
inline constexpr int FONT_SIZE_NORMAL = 10;
inline constexpr int FONT_SIZE_LARGE = 14;
inline constexpr int FONT_SIZE_TITLE = 16;
inline constexpr int ANIMATION_DURATION_MS = 400;
inline constexpr int ANIMATION_STEPS = 15;
inline constexpr int PULSE_STEPS = 6;
inline constexpr int ICON_SIZE = 32;
inline constexpr int ICON_BAR_GAP = 6;
inline constexpr std::string_view SCREENSHOT_DIR = "screenshots";
inline constexpr std::string_view PET_IMAGE_FOLDER = "抠图";

}  // namespace vexling
