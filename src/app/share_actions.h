#pragma once
// The share card, another text for it, today's statistics, the mood history and the holiday
// greeting as the pet's actions, with the dialogs that show them.

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace vexling {

class Clock;
class EmotionAnalyzer;
class GrudgeDetailDialog;
class HistoryWindow;
class MoodHistory;
class PetStateManager;
class PetWindow;
class QuietMode;
class Random;
class RemoteServices;
class ScreenshotDialog;
class ScreenshotManager;
class TextGenerator;
class UserDB;

// The controller's parts the actions read; all of them outlive the actions.
struct ShareParts {
  QWidget& window;  // the main window: owner of the dialogs and the error boxes
  const Clock& clock;
  Random& rng;
  EmotionAnalyzer& analyzer;
  PetStateManager& state_manager;
  MoodHistory& mood_history;
  UserDB& user_db;
  TextGenerator& generator;
  ScreenshotManager& screenshot;
  PetWindow& pet_window;
  QuietMode& bubbles;
  RemoteServices& remote;
  const std::string& user_id;
  const std::vector<std::string>& last_keywords;
};

class ShareActions {
 public:
  // Makes the share-card dialog, the statistics dialog and the history window.
  explicit ShareActions(ShareParts parts);
  ~ShareActions();

  // A new card, shown, counted and reported; a failure shows "合影失败".
  void share_card();
  void show_statistics();
  void show_history();
  void check_holiday_greeting();

 private:
  std::pair<std::string, std::string> _generate_random_text();
  void _show_new_share_card();  // a new text on a new card, shown in the dialog
  void _regenerate();

  ShareParts _parts;
  std::unique_ptr<ScreenshotDialog> _screenshot_dialog;
  std::unique_ptr<GrudgeDetailDialog> _detail_dialog;
  std::unique_ptr<HistoryWindow> _history_window;
};

}  // namespace vexling
