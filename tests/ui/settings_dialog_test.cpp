/*
 * Opens the settings dialog on a stored record, works its widgets as a user would, and checks what
 * it shows and what it hands to the save callback. The fixture owns the pet widget the dialog is
 * placed against and collects the reported records in a vector, so an empty vector means that
 * nothing was saved. Loops that save clear the vector before each case. A further fixture adds a
 * sandboxed autostart entry, to check that the entry changes on save and that a failure to write
 * it also holds back the settings.
 */
#include "ui/settings_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "autostart_sandbox.h"
#include "platform/autostart.h"
#include "support/temp_dir.h"
#include "ui_test_support.h"
#include "util/paths.h"

namespace vexling {
namespace {

using Int = std::int64_t;

// Returns the first descendant whose text matches exactly, or null. The tests search by the labels
// users see, so rewording a label in the dialog means updating it here too. Most callers click the
// result directly and rely on the label being present.
template <class W>
W* find_by_text(const QWidget* window, const QString& text) {
  for (auto* w : window->findChildren<W*>()) {
    if (w->text() == text) return w;
  }
  return nullptr;
}

// Collects the texts in the order findChildren walks the window, so expected lists name the nodule
// answer first, then frequency, then stress. A question without an answer adds nothing.
QStringList checked_radios(const QWidget* window) {
  QStringList texts;
  for (auto* r : window->findChildren<QRadioButton*>()) {
    if (r->isChecked()) texts << r->text();
  }
  return texts;
}

// Keeps the record's own iteration order, which lets a test check the order of the keys as well as
// their values.
std::vector<std::string> keys(const Record& record) {
  std::vector<std::string> names;
  for (const auto& [name, value] : record) names.push_back(name);
  return names;
}

// The saved map of a record without display columns: both options on.
Record with_display_defaults(Record saved) {
  saved.set("remember_position", Int{1});
  saved.set("auto_hide_fullscreen", Int{1});
  return saved;
}

// The callback given to each dialog captures the fixture, and the dialog holds a pointer to the
// pet. Both must outlive it, which holds as long as tests keep their dialogs in local variables.
class SettingsDialogTest : public ::testing::Test {
 protected:
  SettingsDialogTest() {
    // Without a frame, the position passed to move is also where the visible window begins, so the
    // placement test can use exact coordinates.
    _pet.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    _pet.resize(212, 190);
    _pet.move(800, 400);
    _pet.show();
  }

  // Leaves out the autostart argument, so dialogs opened this way have no autostart facility.
  std::unique_ptr<SettingsDialog> open(Record user) {
    auto dialog = std::make_unique<SettingsDialog>(
        &_pet, std::move(user), [this](const Record& settings) { _saved.push_back(settings); });
    dialog->show();
    return dialog;
  }

  // Finds the field by object name, since a line edit's text is its content and not a label.
  static QLineEdit* entry(const SettingsDialog& d, const char* name) {
    return d.window()->findChild<QLineEdit*>(name);
  }
  static QComboBox* hotkey(const SettingsDialog& d) {
    return d.window()->findChild<QComboBox*>("hotkey");
  }

  // The queued events are run after the click so that closing has finished before a test asks
  // whether the window is visible.
  void save(const SettingsDialog& d) {
    find_by_text<QPushButton>(d.window(), QStringLiteral("保存设置"))->click();
    QCoreApplication::processEvents();
  }

  QWidget _pet;
  // Gains one record per callback that succeeds. It keeps growing across dialogs, so a loop that
  // counts saves has to clear it.
  std::vector<Record> _saved;
};

TEST_F(SettingsDialogTest, ShowsTheRecordAndSavesItBackUnchanged) {
  // The input and output differ in shape: the stored column daily_complaint_frequency is saved as
  // daily_freq, and the multiplier is shown but not saved.
  struct Case {
    const char* name;
    Record user;
    QStringList checked;
    // Either the menu's current text or, for a key the menu lacks, the placeholder.
    QString hotkey_shown;
    QString multiplier;
    Record saved;
  };
  // A code of -1 stands for an unanswered question, and so does a missing column. Codes without a
  // button, such as nodule 7 or frequency 0, check no radio and are saved as -1, while an unlisted
  // hotkey such as f13 is kept. A multiplier that is missing or NULL shows as 1.0x. The value 1.25
  // is exact in binary, so it is a true tie and rounds to the even digit, 1.2x.
  const Case cases[] = {
      {"unanswered",
       {{"nickname", ""},
        {"has_nodule", Int{-1}},
        {"daily_complaint_frequency", Int{-1}},
        {"stress_level", Int{-1}},
        {"grudge_speed_multiplier", 1.0},
        {"screenshot_dir", ""},
        {"hotkey", "f1"}},
       {},
       "F1",
       "1.0x",
       {{"nickname", ""},
        {"has_nodule", Int{-1}},
        {"daily_freq", Int{-1}},
        {"stress_level", Int{-1}},
        {"screenshot_dir", ""},
        {"hotkey", "f1"}}},
      {"full",
       {{"nickname", "小明"},
        {"has_nodule", Int{1}},
        {"daily_complaint_frequency", Int{3}},
        {"stress_level", Int{4}},
        {"grudge_speed_multiplier", 1.3},
        {"screenshot_dir", "/home/u/图片"},
        {"hotkey", "f5"}},
       {"是", "4-5次", "经常失眠"},
       "F5",
       "1.3x",
       {{"nickname", "小明"},
        {"has_nodule", Int{1}},
        {"daily_freq", Int{3}},
        {"stress_level", Int{4}},
        {"screenshot_dir", "/home/u/图片"},
        {"hotkey", "f5"}}},
      {"no columns at all",
       {},
       {},
       "F1",
       "1.0x",
       {{"nickname", ""},
        {"has_nodule", Int{-1}},
        {"daily_freq", Int{-1}},
        {"stress_level", Int{-1}},
        {"screenshot_dir", ""},
        {"hotkey", "f1"}}},
      {"the other codes, a name not in the menu",
       {{"has_nodule", Int{0}},
        {"daily_complaint_frequency", Int{1}},
        {"stress_level", Int{2}},
        {"grudge_speed_multiplier", 0.5},
        {"hotkey", "ctrl+q"}},
       {"否", "0-1次", "偶尔不好"},
       "CTRL+Q",
       "0.5x",
       {{"nickname", ""},
        {"has_nodule", Int{0}},
        {"daily_freq", Int{1}},
        {"stress_level", Int{2}},
        {"screenshot_dir", ""},
        {"hotkey", "ctrl+q"}}},
      {"codes no button has, a key the listener cannot watch, NULL multiplier",
       {{"has_nodule", Int{7}},
        {"daily_complaint_frequency", Int{0}},
        {"stress_level", Int{2}},
        {"grudge_speed_multiplier", std::monostate{}},
        {"hotkey", "f13"}},
       {"偶尔不好"},
       "F13",
       "1.0x",
       {{"nickname", ""},
        {"has_nodule", Int{-1}},
        {"daily_freq", Int{-1}},
        {"stress_level", Int{2}},
        {"screenshot_dir", ""},
        {"hotkey", "f13"}}},
      {"multiplier on a tie",
       {{"grudge_speed_multiplier", 1.25}},
       {},
       "F1",
       "1.2x",
       {{"nickname", ""},
        {"has_nodule", Int{-1}},
        {"daily_freq", Int{-1}},
        {"stress_level", Int{-1}},
        {"screenshot_dir", ""},
        {"hotkey", "f1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _saved.clear();
    auto dialog = open(c.user);
    EXPECT_EQ(checked_radios(dialog->window()), c.checked);
    // A hotkey missing from the menu leaves the current index at -1, and its name is then shown as
    // placeholder text.
    EXPECT_EQ(hotkey(*dialog)->currentIndex() >= 0 ? hotkey(*dialog)->currentText()
                                                   : hotkey(*dialog)->placeholderText(),
              c.hotkey_shown);
    EXPECT_NE(find_by_text<QLabel>(dialog->window(), "当前怨气速度倍率: " + c.multiplier), nullptr);
    save(*dialog);
    // Comparing the whole vector also proves that one click reports exactly one record.
    EXPECT_EQ(_saved, std::vector<Record>{with_display_defaults(c.saved)});
    EXPECT_FALSE(dialog->is_visible());
  }
}

TEST_F(SettingsDialogTest, SavesEditsExactlyAsTypedInKeyOrder) {
  // Starts from answered questions, so the clicks below have to replace a choice and not just make
  // a first one.
  auto dialog = open({{"nickname", "旧名"}, {"has_nodule", Int{1}}, {"hotkey", "f5"}});
  // The outer spaces are part of the check: the dialog must not trim them.
  entry(*dialog, "nickname")->setText(QStringLiteral("  带空格的昵称 "));
  // One button from each question; they come back as has_nodule 0, daily_freq 4 and stress_level
  // 1.
  for (const char* radio : {"否", "6次+", "很好"}) {
    find_by_text<QRadioButton>(dialog->window(), QString::fromUtf8(radio))->click();
  }
  // Saving does not require the folder to exist, and this path keeps its spaces too.
  entry(*dialog, "screenshot_dir")->setText(QStringLiteral(" /不存在/的/目录 "));
  hotkey(*dialog)->setCurrentIndex(hotkey(*dialog)->findText("Ctrl+Shift+X"));
  // The record has no display columns, so the box starts ticked and one click turns it off. The
  // other option is left alone and must still be saved as 1.
  find_by_text<QCheckBox>(dialog->window(), QStringLiteral("记住位置"))->click();
  save(*dialog);
  ASSERT_EQ(_saved.size(), 1u);
  // Order is checked apart from the values, so a change in either gives its own failure.
  EXPECT_EQ(keys(_saved[0]),
            (std::vector<std::string>{"nickname", "has_nodule", "daily_freq", "stress_level",
                                      "screenshot_dir", "hotkey", "remember_position",
                                      "auto_hide_fullscreen"}));
  EXPECT_EQ(_saved[0], (Record{{"nickname", "  带空格的昵称 "},
                               {"has_nodule", Int{0}},
                               {"daily_freq", Int{4}},
                               {"stress_level", Int{1}},
                               {"screenshot_dir", " /不存在/的/目录 "},
                               {"hotkey", "ctrl+shift+x"},
                               {"remember_position", Int{0}},
                               {"auto_hide_fullscreen", Int{1}}}));
}

TEST_F(SettingsDialogTest, DisplaySectionShowsBothOptionsAsStoredAndSavesTheirClicks) {
  struct Case {
    Int remember, auto_hide;
  };
  // Both options on is the default that the tests above already cover, so the remaining three
  // combinations are enough.
  for (const Case c : {Case{0, 1}, Case{1, 0}, Case{0, 0}}) {
    SCOPED_TRACE(::testing::Message()
                 << "remember " << c.remember << ", auto-hide " << c.auto_hide);
    _saved.clear();
    auto dialog = open({{"remember_position", c.remember}, {"auto_hide_fullscreen", c.auto_hide}});
    EXPECT_NE(find_by_text<QLabel>(dialog->window(), QStringLiteral("— 显示设置 —")), nullptr);
    auto* remember = find_by_text<QCheckBox>(dialog->window(), QStringLiteral("记住位置"));
    auto* auto_hide = find_by_text<QCheckBox>(dialog->window(), QStringLiteral("全屏时自动隐藏"));
    ASSERT_NE(remember, nullptr);
    ASSERT_NE(auto_hide, nullptr);
    EXPECT_EQ(remember->isChecked(), c.remember != 0);
    EXPECT_EQ(auto_hide->isChecked(), c.auto_hide != 0);
    // Each click flips the stored value: a stored 0 and 1 must be saved as 1 and 0.
    remember->click();
    auto_hide->click();
    save(*dialog);
    ASSERT_EQ(_saved.size(), 1u);
    // The fallback of -1 matches neither expected value, so a missing key fails as well.
    EXPECT_EQ(_saved[0].integer("remember_position", -1), c.remember == 0 ? 1 : 0);
    EXPECT_EQ(_saved[0].integer("auto_hide_fullscreen", -1), c.auto_hide == 0 ? 1 : 0);
  }
}

TEST_F(SettingsDialogTest, NicknamesOfAnyLengthOrShapeComeBackUnchanged) {
  std::string thousand;
  // Each round adds five characters but six UTF-16 units, as the emoji needs a surrogate pair.
  // After 250 rounds that is 1250 characters, 1500 units and 3000 bytes.
  for (int i = 0; i < 250; ++i) thousand += "吐槽😤a ";
  // A QLineEdit stops at 32767 characters by default and would cut this name short.
  const std::string huge(40000, 'x');  // past QLineEdit's default length limit
  struct Case {
    std::string stored;
    // Differs from the stored text only where that was not valid UTF-8.
    std::string saved;
  };
  // Line breaks are the awkward case: a line edit shows one line, yet both \n and \r\n have to
  // come back as they were, including at the end.
  const Case cases[] = {
      {thousand, thousand},
      {huge, huge},
      {"第一行\n第二行\r\n", "第一行\n第二行\r\n"},
      {"bad\xff\xfe utf8", "bad\xEF\xBF\xBD\xEF\xBF\xBD utf8"},  // each bad byte one U+FFFD
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "stored " << c.stored.size() << " bytes: " << c.stored.substr(0, 20));
    _saved.clear();
    auto dialog = open({{"nickname", c.stored}});
    save(*dialog);
    ASSERT_EQ(_saved.size(), 1u);
    EXPECT_EQ(_saved[0].text("nickname"), c.saved);
  }
}

TEST_F(SettingsDialogTest, TheHotkeyMenuHoldsFourteenEntriesSavedInLowerCase) {
  auto dialog = open({});
  QComboBox* menu = hotkey(*dialog);
  QStringList shown;
  // Reads every entry, so an added, removed or reordered one fails here before the saving loop
  // relies on positions 0 to 13.
  for (int i = 0; i < menu->count(); ++i) shown << menu->itemText(i);
  EXPECT_EQ(shown, (QStringList{"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11",
                                "F12", "Ctrl+Q", "Ctrl+Shift+X"}));
  const std::vector<std::string> saved{"f1", "f2", "f3",  "f4",  "f5",  "f6",     "f7",
                                       "f8", "f9", "f10", "f11", "f12", "ctrl+q", "ctrl+shift+x"};
  std::vector<std::string> reported;
  for (int i = 0; i < 14; ++i) {
    _saved.clear();
    // A new dialog for each entry, because a successful save closes the window.
    auto d = open({{"hotkey", "f1"}});
    hotkey(*d)->setCurrentIndex(i);
    save(*d);
    // at(0) throws if nothing was reported, which fails the test instead of reading past the end.
    reported.push_back(_saved.at(0).text("hotkey"));
  }
  EXPECT_EQ(reported, saved);
}

// The first case puts the window 120 left of the pet and 200 above it. From 100,100 the same
// offset would give -20,-100, so the window is held at 50,50. Near the bottom right corner it is
// pushed back until its frame just fits.
TEST_F(SettingsDialogTest, OpensAboveThePetWithoutAGrabAndKeptOnScreen) {
  struct Case {
    QPoint pet;
    QPoint window;
    // When set, the window field is ignored and the expected position is worked out from the real
    // frame size.
    bool fitted = false;
  };
  const Case cases[] = {
      {{800, 400}, {680, 200}},
      {{100, 100}, {50, 50}},
      {{1850, 1050}, {}, true},
  };
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pet at " << c.pet.x() << "," << c.pet.y());
    _pet.move(c.pet);
    auto dialog = open({});
    QWidget* window = dialog->window();
    const QRect frame = window->frameGeometry();
    // QRect::bottomRight names the last pixel inside the rectangle, for example 1919 on a screen
    // 1920 wide. Adding one on each axis gives the true edge, from which the frame size is
    // subtracted.
    EXPECT_EQ(window->pos(),
              c.fitted ? screen.bottomRight() + QPoint(1, 1) - QPoint(frame.width(), frame.height())
                       : c.window);
    EXPECT_TRUE(screen.contains(frame));
    EXPECT_EQ(window->size(), QSize(440, 520));
    // Equal limits mean that the user cannot resize the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vexling - 设置"));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    // The dialog must not be modal, so the pet still takes input while it is open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST_F(SettingsDialogTest, CloseButtonAndTitleBarReportNothing) {
  auto first = open({});
  find_by_text<QPushButton>(first->window(), QStringLiteral("✕"))->click();
  auto second = open({});
  // Takes the same path as the title bar's close button.
  second->window()->close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(first->is_visible());
  EXPECT_FALSE(second->is_visible());
  EXPECT_TRUE(_saved.empty());
}

TEST_F(SettingsDialogTest, FolderChooserReplacesTheTextOnlyWhenAFolderIsChosen) {
  // The chosen folder sits in a private parent: the chooser lists the parent, and a busy
  // shared temp folder whose entries come and go under it makes the chooser's answer vary.
  testing::TempDir parent;
  // A non-ASCII name also checks that the chosen path reaches the field unharmed.
  const std::filesystem::path folder = parent.path() / "截图";
  std::filesystem::create_directory(folder);
  const QString chosen = QString::fromStdString(folder.string());
  struct Case {
    bool accept;
    QString expected;
  };
  for (const Case& c : {Case{false, "我打的路径"}, Case{true, chosen}}) {
    SCOPED_TRACE(c.accept ? "accepted" : "cancelled");
    // This typed path is relative and does not exist, so the chooser has to open sensibly without
    // it.
    auto dialog = open({{"screenshot_dir", "我打的路径"}});
    QString title;
    // The chooser runs its own event loop; answer it from there once it is up.
    QTimer answer;
    // Polls from inside the chooser's loop: ticks that come before the chooser is visible do
    // nothing and wait for the next one.
    QObject::connect(&answer, &QTimer::timeout, [&] {
      // Looked up among the top-level windows: on the offscreen platform the chooser is not
      // always the active modal widget.
      QFileDialog* chooser = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QFileDialog*>(w); d != nullptr && d->isVisible()) chooser = d;
      }
      if (chooser == nullptr) return;
      // Stopped before the answer is given, because accepting may run events and a second tick
      // would answer again.
      answer.stop();
      title = chooser->windowTitle();
      if (c.accept) {
        // What a user does: open the folder and press the chooser's accept button with an
        // empty name box, which a typed path that does not exist must not have filled.
        const auto* name_box = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_TRUE(name_box != nullptr && name_box->text().isEmpty());
        // With an empty name box, accepting a folder chooser returns the folder it is currently
        // showing.
        chooser->setDirectory(chosen);
        // A message box the chooser raises on accepting waits for a click: fail instead.
        QTimer::singleShot(500, chooser, [] {
          // The chooser is the timer's context object, so this check is dropped if the chooser is
          // destroyed within the 500 ms. While a message box is blocking accept, its event loop
          // still fires the timer.
          for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) {
              ADD_FAILURE() << "the chooser said: " << box->text().toStdString();
              box->reject();
            }
          }
        });
        // Called through QDialog because QFileDialog makes accept protected; the override still
        // runs.
        static_cast<QDialog*>(chooser)->accept();
        if (chooser->isVisible()) {  // refused the folder: do not hang the test
          ADD_FAILURE() << "the chooser did not take the folder";
          chooser->reject();
        }
      } else {
        chooser->reject();
      }
    });
    answer.start(10);
    // The click returns once the chooser has closed, so the timer has to be running already.
    find_by_text<QPushButton>(dialog->window(), QStringLiteral("浏览"))->click();
    EXPECT_EQ(title, QStringLiteral("选择截图保存目录"));
    EXPECT_EQ(entry(*dialog, "screenshot_dir")->text(), c.expected);
  }
}

TEST_F(SettingsDialogTest, TheWheelNeitherScrollsThePageNorTurnsTheHotkeyMenu) {
  auto dialog = open({{"hotkey", "f5"}});
  QWidget* window = dialog->window();
  window->setFixedSize(440, 200);  // short enough that the page has something to scroll
  // Lets the new height reach the layout, since the scroll range read below is computed from it.
  QCoreApplication::processEvents();
  QScrollBar* bar = window->findChild<QScrollArea*>()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  // Sends one wheel notch downwards (-120) straight to the target. Qt passes an ignored wheel
  // event on to the parent widgets, so a notch over a field could still reach the scroll area.
  auto wheel = [](QWidget* target) {
    QWheelEvent event(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  };
  wheel(hotkey(*dialog));
  wheel(window->findChild<QScrollArea*>()->viewport());
  wheel(entry(*dialog, "nickname"));
  // On a plain combo box that notch could have moved the choice on to F6.
  EXPECT_EQ(hotkey(*dialog)->currentText(), "F5");
  EXPECT_EQ(bar->value(), 0);
  bar->setValue(bar->maximum());  // the scroll bar itself still scrolls
  EXPECT_GT(bar->value(), 0);
}

// An exception from the callback must stay inside the dialog: the click returns normally, the
// window remains and the user can try again.
TEST_F(SettingsDialogTest, AFailingSaveKeepsTheWindowWithWhatWasTyped) {
  int calls = 0;
  // Built directly instead of through open, because this callback has to throw on its first call.
  SettingsDialog dialog(&_pet, {}, [&](const Record& settings) {
    if (++calls == 1) throw std::runtime_error("disk full");
    _saved.push_back(settings);
  });
  dialog.show();
  entry(dialog, "nickname")->setText(QStringLiteral("新名字"));
  save(dialog);
  // Stops the test here if the window has closed, since its fields are read next.
  ASSERT_TRUE(dialog.is_visible());
  EXPECT_EQ(entry(dialog, "nickname")->text(), QStringLiteral("新名字"));
  save(dialog);
  // The first call threw before storing anything, so the single record comes from the retry.
  ASSERT_EQ(_saved.size(), 1u);
  EXPECT_EQ(_saved[0].text("nickname"), "新名字");
  EXPECT_FALSE(dialog.is_visible());
}

// The system's real autostart entry, in a private place.
class SettingsAutostartTest : public SettingsDialogTest {
 protected:
  // Passes the fixture's facility by reference, so the fixture has to outlive the dialog. The
  // empty record leaves the autostart box as the state under test.
  std::unique_ptr<SettingsDialog> open_with_autostart() {
    auto dialog = std::make_unique<SettingsDialog>(
        &_pet, Record{}, [this](const Record& settings) { _saved.push_back(settings); },
        *_autostart);
    dialog->show();
    return dialog;
  }
  static QCheckBox* box(const SettingsDialog& d) {
    return d.window()->findChild<QCheckBox*>("autostart");
  }

  // Declared before the facility so that the sandbox is in place when make_autostart runs, and is
  // torn down after it.
  testing::AutostartSandbox _sandbox;
  std::unique_ptr<platform::Autostart> _autostart = platform::make_autostart();
};

TEST_F(SettingsAutostartTest, TickingAndUntickingWritesAndRemovesAValidEntryOnSave) {
  auto dialog = open_with_autostart();
  ASSERT_NE(box(*dialog), nullptr);
  EXPECT_TRUE(box(*dialog)->isEnabled());
  EXPECT_FALSE(box(*dialog)->isChecked());
  box(*dialog)->click();
  save(*dialog);
  // The entry has to launch the running program itself, here the test binary.
  EXPECT_TRUE(_sandbox.starts(QCoreApplication::applicationFilePath()));
  // The settings map is the same as without the row.
  ASSERT_EQ(_saved.size(), 1u);
  // Autostart lives in the system's entry alone, so the record must not carry a second copy that
  // could disagree with it.
  EXPECT_FALSE(_saved[0].contains("autostart"));

  // The next window shows what is set now; unticking removes the entry.
  dialog = open_with_autostart();
  EXPECT_TRUE(box(*dialog)->isChecked());
  box(*dialog)->click();
  save(*dialog);
  // Unticking removes the entry altogether and does not leave a disabled one behind.
  EXPECT_EQ(_sandbox.entry(), std::nullopt);
  dialog = open_with_autostart();
  EXPECT_FALSE(box(*dialog)->isChecked());
}

TEST_F(SettingsAutostartTest, ClosingWithoutSavingLeavesTheEntryAsItWas) {
  auto dialog = open_with_autostart();
  // A tick is a pending change: nothing reaches the system until save is pressed.
  box(*dialog)->click();
  find_by_text<QPushButton>(dialog->window(), QStringLiteral("✕"))->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(_sandbox.entry(), std::nullopt);
  EXPECT_TRUE(_saved.empty());
}

TEST_F(SettingsAutostartTest, AnEntryThatCannotBeWrittenKeepsTheWindowAndStoresNothing) {
  // Blocked before the dialog opens, so the save is the first attempt to write.
  _sandbox.block_writes();
  auto dialog = open_with_autostart();
  entry(*dialog, "nickname")->setText(QStringLiteral("新名字"));
  box(*dialog)->click();
  save(*dialog);
  ASSERT_TRUE(dialog->is_visible());  // a closed window has no box left to read
  EXPECT_TRUE(box(*dialog)->isChecked());
  EXPECT_EQ(entry(*dialog, "nickname")->text(), QStringLiteral("新名字"));
  // The callback was not reached, so the entry has to be written before the settings are handed
  // over. With the opposite order, a failure would leave the settings stored while the window
  // still shows them as unsaved.
  EXPECT_TRUE(_saved.empty());
  // Asks the facility as well as the sandbox, so a half-written entry would not go unnoticed.
  EXPECT_FALSE(_autostart->enabled());
  EXPECT_EQ(_sandbox.entry(), std::nullopt);
}

// The row stays visible without a facility, so the page looks the same on every system.
TEST_F(SettingsDialogTest, WithoutAnAutostartFacilityTheBoxIsGreyedOutAndUnticked) {
  auto dialog = open({});
  auto* autostart = dialog->window()->findChild<QCheckBox*>("autostart");
  ASSERT_NE(autostart, nullptr);
  EXPECT_EQ(autostart->text(), QStringLiteral("开机自动启动"));
  EXPECT_FALSE(autostart->isEnabled());
  EXPECT_FALSE(autostart->isChecked());
  // A greyed-out box must not block saving the other settings.
  save(*dialog);
  EXPECT_EQ(_saved.size(), 1u);
}

}  // namespace
}  // namespace vexling
