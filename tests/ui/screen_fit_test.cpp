// Placement beside the pet: the window's own place where it fits, mirrored to the other side
// of the pet's centre where it would reach past the edge, moved inside as a last resort.
#include "ui/screen_fit.h"

#include <gtest/gtest.h>

namespace vexling {
namespace {

struct PlaceCase {
  const char* name;
  QRect wanted;
  QPoint pet_center;
  QRect available;
  QPoint expected;
};

class PlaceBesidePet : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceBesidePet, OpensInsideTheAreaOnTheSideWithRoom) {
  const PlaceCase& c = GetParam();
  const QRect placed = place_beside_pet(c.wanted, c.pet_center, c.available);
  EXPECT_EQ(placed.topLeft(), c.expected);
  EXPECT_EQ(placed.size(), c.wanted.size());
  if (c.available.width() >= c.wanted.width()) {
    EXPECT_TRUE(c.available.contains(placed));
  }
}

const QRect SCREEN(0, 0, 1280, 1024);
const QRect LEFT_OF_TWO(0, 0, 1024, 768);
const QRect RIGHT_OF_TWO(1024, 0, 1024, 768);

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceBesidePet,
    ::testing::Values(
        // The chat dialog (320 x 150 at the pet + (180, 30)).
        PlaceCase{"fits", {980, 430, 320, 150}, {880, 480}, {0, 0, 1920, 1080}, {980, 430}},
        PlaceCase{"right_edge", {1248, 864, 320, 150}, {1148, 914}, SCREEN, {728, 864}},
        PlaceCase{"bottom_right", {1248, 864, 340, 280}, {1148, 914}, SCREEN, {708, 684}},
        PlaceCase{"left_of_two", {980, 430, 320, 150}, {880, 480}, LEFT_OF_TWO, {460, 430}},
        PlaceCase{"right_of_two", {2004, 430, 320, 150}, {1904, 480}, RIGHT_OF_TWO, {1484, 430}},
        // The mirror would leave the pet's screen: moved inside instead.
        PlaceCase{"mirror_off_screen",
                  {1100, 100, 320, 150},
                  {1000, 150},
                  {640, 0, 640, 1024},
                  {960, 100}},
        // Above the pet past the top: mirrored below it.
        PlaceCase{"top_edge", {830, -40, 200, 100}, {880, 80}, SCREEN, {830, 100}},
        // No room on either side: moved inside.
        PlaceCase{"no_room", {-130, -150, 420, 340}, {10, 30}, SCREEN, {0, 0}},
        // Larger than the area: its top-left stays visible.
        PlaceCase{"too_large", {100, 100, 1400, 200}, {50, 150}, SCREEN, {0, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexling
