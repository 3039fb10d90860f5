#pragma once
// The first-run questionnaire: a welcome page, three health questions and a closing page.
// Its answers set the user's grudge speed multiplier (UserDB::update_onboarding).

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string_view>

#include "core/record.h"

namespace vexling {

// Offset of the questionnaire window from its parent's position.
inline constexpr QPoint ONBOARDING_OFFSET{-130, -170};

class OnboardingDialog {
 public:
  // answers: "has_nodule", "daily_freq", "stress_level" in that order, each an integer code
  // (Record::integer); all three are answered when it is called.
  using CompleteCallback = std::function<void(const Record& answers)>;

  // parent: the main window (owner of the dialog window, and the place it opens beside).
  // on_complete may be empty and must not destroy this object. No window yet.
  OnboardingDialog(QWidget* parent, CompleteCallback on_complete);
  // Closes an open window without reporting. Keep the object alive while its window is open.
  ~OnboardingDialog();
  OnboardingDialog(const OnboardingDialog&) = delete;
  OnboardingDialog& operator=(const OnboardingDialog&) = delete;

  // Opens the window (replacing one that is open) with a modal input grab and shows the
  // current page; the page and the answers given so far are kept. "开始使用 🎉" on the last
  // page calls on_complete once and closes; closing the window through its title bar
  // reports nothing.
  void show();
  bool is_visible() const { return !_dialog.isNull(); }
  QWidget* window() const { return _dialog; }
  int step() const { return _step; }
  const Record& answers() const { return _answers; }

  void _show_step();
  void _select_answer(std::string_view key, int value);
  void _next_step();
  void _complete();

 private:
  void _build_welcome(QWidget* page);
  void _build_question(QWidget* page, int question);
  void _build_completion(QWidget* page);

  QWidget* _parent;
  CompleteCallback _on_complete;
  QPointer<QWidget> _dialog;
  int _step = 0;
  Record _answers{{"has_nodule", std::int64_t{-1}},
                  {"daily_freq", std::int64_t{-1}},
                  {"stress_level", std::int64_t{-1}}};
};

}  // namespace vexling
