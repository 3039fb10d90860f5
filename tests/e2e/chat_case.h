#pragma once
// A case on the complaint road: the program beside a second X client (xev) that holds the
// keyboard focus, with helpers to reach the chat dialog and to read what was stored.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "desktop_case.h"
#include "vexling_process.h"

namespace vexling::e2e {

class ChatCase : public DesktopCase {
 protected:
  ~ChatCase() override;
  void start(const std::map<QString, QString>& extra_env = {}, const QStringList& launcher = {});
  // Starts xev and gives it the keyboard focus; true once the window manager says so.
  bool focus_other_app();
  bool focus(const QString& window) const;
  void key(const QString& keys) const;
  // The visible chat dialogs (320 x 150 windows of the program).
  QStringList chat_dialogs() const;
  bool wait_for_chat_dialogs(int count, int timeout_ms = 10000) const;
  // Chat dialogs made since the first start (each show makes a fresh one).
  int chat_dialogs_made() const { return _made->count(320, 150); }
  // Presses a key that must not open the chat, then one that does (a dialog made by each of
  // bindings that see it); gtest failures when the first made one too or the second none.
  void wrong_then_right(const char* wrong, const char* right, int bindings = 1);
  // Visible windows of the program besides the main window and the chat dialog: bubbles.
  QStringList other_windows() const;
  // Puts text on the clipboard and pastes it into the focused widget.
  void paste(const std::string& text);
  // Opens the chat from another application with F1, pastes text and sends it; returns once
  // stored_after complaints are stored and the dialog is gone (gtest failures otherwise).
  void complain(const std::string& text, std::size_t stored_after);
  // What xev saw pressed, by key name.
  bool other_app_saw(const std::string& key_name) const;

  struct Complaint {
    std::string text;
    double grudge = 0;
  };
  std::vector<Complaint> stored_complaints() const;
  nlohmann::ordered_json journal() const;
  // The middle of the pet's picture on the screen, clear of the hover elements.
  QImage pet_face() const;

  std::unique_ptr<VexlingProcess> app;
  QString window;

 private:
  std::unique_ptr<CreatedWindows> _made;
  std::unique_ptr<QProcess> _other;
  std::filesystem::path _other_out;
};

}  // namespace vexling::e2e
