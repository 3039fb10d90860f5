#pragma once
// The chat, the complaint flow and the cool-down as the pet's actions: the chat dialog, the
// retries of a complaint whose database was busy, the answer in the pet's bubble and the
// cloud copies.

#include <functional>
#include <memory>
#include <string>

#include "app/busy_retry.h"
#include "app/complaint_flow.h"
#include "ui/input_panel.h"

class QWidget;

namespace vexling {

class QuietMode;
class RemoteServices;

class ComplaintActions {
 public:
  // Makes the chat dialog over window. bubbles shows the answers; show_help_lines is what a
  // click on a crisis answer does. All of them outlive this.
  ComplaintActions(QWidget& window, ComplaintParts parts, QuietMode& bubbles,
                   RemoteServices& remote, std::function<void()> show_help_lines);
  ~ComplaintActions();

  void open_chat();
  void cool_down();

 private:
  ChatDialog::Submit _on_text_submit(const std::string& text);
  // The complaint flow and its answer; false when the database was busy (nothing changed).
  bool _store_complaint(const std::string& text);

  ComplaintParts _parts;
  QuietMode& _bubbles;
  RemoteServices& _remote;
  std::function<void()> _show_help_lines;
  std::unique_ptr<ChatDialog> _chat_dialog;
  BusyRetry _retry;  // a complaint whose database was busy
};

}  // namespace vexling
