/*
 * Runs a short questionnaire in one application-modal window: a welcome page, three questions and
 * a completion page. _step selects the page; a button on the first four pages raises it and calls
 * _show_step, which discards the old page and builds the next in its place. The answers' codes
 * gather in _answers, and _complete hands them to the callback and closes the window unless that
 * fails. The question pages are built from the table in questions(), which holds their texts, keys
 * and codes.
 */
#include "ui/onboarding_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <string>
#include <vector>

#include "ui/dialog_frame.h"
#include "ui/dialog_widgets.h"
#include "ui/styles.h"
#include "util/report_failure.h"

namespace vexling {

namespace {

inline constexpr QSize WINDOW_SIZE{420, 340};
inline constexpr FontSpec NOTE_FONT{"Microsoft YaHei", 8};
inline constexpr std::string_view GREY = "#888888";

struct Answer {
  const char* text;
  // The number that is stored, independent of the display order: the sleep question lists its
  // answers from 4 down to 1.
  int code;
};

struct Question {
  // The name the answer is stored under; it is not shown to the user.
  std::string_view key;
  const char* lines;
  const char* note;
  std::vector<Answer> answers;  // in display order, top to bottom
  int button_gap;               // above and below each answer button
};

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. Adding a question means changing more than this array: its size, the "/3" in the
// heading, the number named in the welcome text and the step limits in _show_step all assume
// three.
const std::array<Question, 3>& questions() {
  static const std::array<Question, 3> table{{
      {"has_nodule",
       "近一年是否因工作或情绪问题\n新增乳腺/甲状腺结节或结节升级？",
       "（医学研究表明：长期情绪压抑与结节\n发生发展存在显著相关性）",
       {{"是，有新增或升级", 1}, {"没有", 0}, {"不确定/不想回答", 2}},
       3},
      {"daily_freq",
       "心情好的时候，\n你一天大概会吐槽几次？",
       "（帮助了解你的情绪表达习惯）",
       {{"0-1次，很少吐槽", 1},
        {"2-3次，偶尔吐槽", 2},
        {"4-5次，经常吐槽", 3},
        {"6次以上，吐槽达人", 4}},
       2},
      {"stress_level",
       "最近一个月，是否经常失眠\n或睡眠质量明显下降？",
       "（睡眠障碍是心理压力最直接的生理信号）",
       {{"经常失眠，很难入睡或早醒", 4},
        {"偶尔失眠，睡眠质量不太好", 3},
        {"睡眠还行，偶尔睡不好", 2},
        {"睡眠很好，一觉到天亮", 1}},
       2},
  }};
  return table;
}

// The welcome and completion pages: a centred title, a left-justified text and one button.
void build_centred_page(QWidget* page, const QString& title, const QString& text,
                        int gap_below_text, const QString& button_text,
                        const std::function<void()>& on_click) {
  // The cast is unchecked: it relies on _show_step having given the page a QVBoxLayout before a
  // page builder runs.
  auto* layout = static_cast<QVBoxLayout*>(page->layout());
  layout->addSpacing(20);
  layout->addWidget(make_label(title, TITLE_FONT, "accent", page), 0, Qt::AlignHCenter);
  layout->addSpacing(10);
  auto* body = make_label(text, LABEL_FONT, "fg", page);
  body->setAlignment(Qt::AlignLeft);
  layout->addWidget(body, 0, Qt::AlignHCenter);
  layout->addSpacing(gap_below_text);
  auto* button = make_button(button_text, ButtonLook::accent, 20, 6, page);
  QObject::connect(button, &QPushButton::clicked, on_click);
  layout->addWidget(button, 0, Qt::AlignHCenter);
  // The stretch takes the spare height, which keeps the content at the top of the page.
  layout->addStretch(1);
}

}  // namespace

OnboardingDialog::OnboardingDialog(QWidget* parent, CompleteCallback on_complete)
    : _parent(parent), _on_complete(std::move(on_complete)) {}

OnboardingDialog::~OnboardingDialog() { delete _dialog; }

// _step and _answers are not reset here, so showing the dialog again continues at the page reached
// before.
void OnboardingDialog::show() {
  delete _dialog;
  _dialog = make_titled_dialog(_parent, QStringLiteral("Vexling - 初始设置"), WINDOW_SIZE);
  // While the questionnaire is open the pet and every other window take no input.
  _dialog->setWindowModality(Qt::ApplicationModal);
  // The layout has to exist before _show_step runs, because that adds the page to it.
  auto* layout = new QVBoxLayout(_dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  _show_step();
  show_titled_dialog(_dialog, ONBOARDING_OFFSET);
}

void OnboardingDialog::_show_step() {
  if (_dialog.isNull()) return;
  // The old page may hold the button whose click got us here: detach it now, delete it later.
  for (auto* child : _dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    child->hide();
    child->setParent(nullptr);
    child->deleteLater();
  }
  // Step 0 is the welcome page, 1 to 3 are the questions and 4 is the completion page. The last
  // button calls _complete instead of raising _step, so the buttons do not lead past 4.
  if (_step >= 5) return;
  auto* page = new QWidget(_dialog);
  page->setObjectName("page");
  // The #page selector limits the background to the page itself; without it the labels and buttons
  // inside would take on the rule as well.
  page->setStyleSheet(QString("#page { background: %1; }").arg(qstr(DIALOG_BG)));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(30, 20, 30, 20);
  layout->setSpacing(0);
  if (_step == 0) {
    _build_welcome(page);
  } else if (_step <= 3) {
    _build_question(page, _step - 1);
  } else {
    _build_completion(page);
  }
  _dialog->layout()->addWidget(page);
  // From the second page on, the window is already visible, and a child created then starts out
  // hidden.
  page->show();
}

void OnboardingDialog::_build_welcome(QWidget* page) {
  build_centred_page(
      page, QStringLiteral("👋 欢迎使用Vexling！"),
      QStringLiteral("我是你的桌面情绪伙伴，会根据你的吐槽\n计算怨气值并给出安慰。\n\n"
                     "为了更好地了解你，请回答3个小问题："),
      30, QStringLiteral("开始设置 →"), [this] { _next_step(); });
}

// question counts from 0: step 1 passes 0, which is the first table row and is headed "1/3".
void OnboardingDialog::_build_question(QWidget* page, int question) {
  const Question& q = questions()[static_cast<std::size_t>(question)];
  auto* layout = static_cast<QVBoxLayout*>(page->layout());
  layout->addWidget(
      make_label(QStringLiteral("📋 问题 %1/3").arg(question + 1), LABEL_FONT, GREY, page));
  layout->addSpacing(5);
  layout->addWidget(make_label(QString::fromUtf8(q.lines), TITLE_FONT, "accent", page));
  layout->addSpacing(5);
  layout->addWidget(make_label(QString::fromUtf8(q.note), NOTE_FONT, GREY, page));
  layout->addSpacing(15 + 5);

  auto* column = new QVBoxLayout();
  // Half gaps at the two ends and double ones between give each button the same gap on both sides:
  // a button_gap of 3 leaves 3 px above the first and below the last button, and 6 px between
  // neighbours.
  column->setContentsMargins(0, q.button_gap, 0, q.button_gap);
  column->setSpacing(2 * q.button_gap);
  bool first = true;
  for (const Answer& answer : q.answers) {
    // Only the first answer of the first question is drawn in the accent colour.
    const bool accent = first && question == 0;
    auto* button = make_button(QString::fromUtf8(answer.text),
                               accent ? ButtonLook::accent : ButtonLook::plain, 12, 4, page);
    // The buttons fill the width of the page, so they are equally wide whatever the length of
    // their text.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const std::string key(q.key);
    const int code = answer.code;
    // The lambda owns copies of key and code. _select_answer gets a view of that key, which stays
    // valid during the call because the old page, with this button and its connection, is only
    // deleted later.
    QObject::connect(button, &QPushButton::clicked,
                     [this, key, code] { _select_answer(key, code); });
    column->addWidget(button);
    first = false;
  }
  layout->addLayout(column);
  layout->addSpacing(5);
  layout->addStretch(1);
}

void OnboardingDialog::_build_completion(QWidget* page) {
  build_centred_page(
      page, QStringLiteral("✅ 设置完成！"),
      QStringLiteral("我已了解你的情况，会根据你的\n健康档案调整怨气值的变化速度。\n\n"
                     "随时可以在系统托盘→设置中修改。"),
      20, QStringLiteral("开始使用 🎉"), [this] { _complete(); });
}

void OnboardingDialog::_select_answer(std::string_view key, int value) {
  // Keeps the code as a 64-bit integer, not the wording of the answer.
  _answers.set(key, std::int64_t{value});
  ++_step;
  _show_step();
}

void OnboardingDialog::_next_step() {
  ++_step;
  _show_step();
}

// After a failure the completion page is still there, so another click tries again with the same
// answers. Without a callback the window just closes.
void OnboardingDialog::_complete() {
  // Not stored: the window stays so that the answers are not lost.
  if (_on_complete &&
      !report_failure("onboarding answers not stored", [this] { _on_complete(_answers); })) {
    return;
  }
  dispose(_dialog);
}

}  // namespace vexling
