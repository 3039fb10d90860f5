/*
 * Finds the events of a date in two constant tables and draws a greeting or a share text from
 * them. get_events_on looks the date up as a four-digit string among the holidays, then tests the
 * rule of each work event. The lists it returns hold pointers into the tables, so a list owns no
 * events and stays valid as long as the tables do. The greeting and template functions each make
 * their own draw, so calling both on one list can give texts of different events.
 */
#include "data/holiday_events.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vexling {
namespace {

// The map key is taken from the event itself, so each date is written once. emplace keeps the
// first of two entries with the same key and drops the later one.
std::map<std::string_view, CalendarEvent> keyed_by_date(std::vector<CalendarEvent> events) {
  std::map<std::string_view, CalendarEvent> table;
  for (CalendarEvent& e : events) table.emplace(e.key, std::move(e));
  return table;
}

bool contains(const std::vector<int>& values, int value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// The first three alternatives are tested in turn, so std::get at the end meets only OnWeekday and
// cannot throw. A fifth rule type would need its own test before that line.
bool fits(const DateRule& rule, const Date& date, std::string_view mmdd) {
  if (const auto* r = std::get_if<OnDate>(&rule)) return r->mmdd == mmdd;
  if (const auto* r = std::get_if<InMonths>(&rule)) return contains(r->months, date.month);
  if (const auto* r = std::get_if<OnDays>(&rule)) return contains(r->days, date.day);
  return std::get<OnWeekday>(rule).weekday == weekday(date);
}

}  // namespace

const std::map<std::string_view, CalendarEvent> HOLIDAY_EVENTS = keyed_by_date({
    {"0101",
     "新年第一天还得上班？你的怨气我懂！",
     {
         "新年快乐！但为什么元旦还要加班啊！",
         "别人的元旦在放假，我的元旦在加班",
         "新年第一天的怨气值已经拉满了",
     }},
    {"0214",
     "情人节还在加班？单身狗+社畜双重暴击！",
     {
         "情人节加班，对象没找到，班倒是一堆",
         "别人的情人节：浪漫晚餐。我的情人节：加班外卖",
         "情人节最好的礼物就是：准时下班",
     }},
    {"0308",
     "女神节快乐！但如果还在加班就不快乐了...",
     {
         "妇女节不放假还加班，这合理吗？",
         "女神节快乐！但女神也想准时下班啊",
         "今天的女神节愿望：不加班",
     }},
    {"0501",
     "劳动节不劳动！但如果还在加班...",
     {
         "劳动节的讽刺：劳动人民在加班",
         "五一劳动节，劳动不停歇",
         "劳动节加班，致敬最辛苦的打工人",
     }},
    {"1001",
     "国庆还在加班？这班是非上不可吗！",
     {
         "别人的国庆：旅游。我的国庆：加班",
         "七天长假？不存在的，加班使我快乐（不是）",
         "国庆加班三倍工资？先让我看到工资条",
     }},
    {"1225",
     "圣诞快乐！圣诞老人不会给加班的人送礼物...",
     {
         "圣诞节加班，圣诞老人都找不到我的工位",
         "别人的圣诞：拆礼物。我的圣诞：拆需求",
         "圣诞快乐！但KPI不快乐",
     }},
    {"1231",
     "跨年夜还在加班？今年最后一天也不放过你！",
     {
         "跨年加班，在工位上倒计时",
         "别人的跨年：烟花。我的跨年：deadline",
         "今年最后一天还在加班，明年一定不加班（骗自己的）",
     }},
});

const std::vector<WorkEvent> WORK_EVENTS{
    {{"996_day",
      "今天是世界996讨论日！你的工时超标了吗？",
      {
          "996不是福报，是剥削！",
          "早9晚9一周6天，这叫工作还是坐牢？",
          "996可不是闹着玩的，是真能把人送进ICU的",
          "拒绝996，从今天开始摸鱼",
          "996的本质：用你的命换老板的车",
      }},
     OnDate{"0405"}},
    {{"year_end_review",
      "年终考核季来了！KPI完不成的恐惧...",
      {
          "年终考核：一场关于谁更会吹的比赛",
          "KPI完不成？没关系，PPT可以编",
          "年终总结写了3000字，2900字是编的",
          "年终奖？先看看考核能不能过吧",
          "年终考核季：打工人最焦虑的时刻",
      }},
     InMonths{{11, 12}}},
    {{"salary_day",
      "发薪日！但为什么工资永远不够花？",
      {
          "发薪日快乐！虽然工资还没焐热就没了",
          "工资到账三分钟，就拿去还了两家消费贷和信用卡",
          "发薪日是打工人唯一快乐的一天",
          "工资就像大姨妈，一个月一次，一周就没了",
      }},
     OnDays{{5, 10, 15}}},
    {{"monday",
      "周一综合症发作！不想上班...",
      {
          "周一的闹钟是世界上最残忍的声音",
          "周一的我：灵魂还在周末，肉体已经到工位了",
          "周一上班如上坟，但坟里不用加班",
          "周一的怨气值：还没上班就已经满了",
      }},
     OnWeekday{0}},
    {{"friday",
      "周五了！再坚持一下就自由了！",
      {
          "周五下午的空气都是甜的",
          "周五不加班，是对这周最基本的尊重",
          "周五的我：已经身在工位心在周末了",
          "周五的快乐，打工人最懂",
      }},
     OnWeekday{4}},
};

EventList get_events_on(const Date& date) {
  char mmdd[8];
  // Zero padding makes the string match the table keys: month 2 and day 14 give "0214", not "214".
  std::snprintf(mmdd, sizeof mmdd, "%02d%02d", date.month, date.day);

  EventList events;
  // For example 25 December 2023, a Monday, gives "1225": the holiday comes first, then
  // year_end_review (month 12) and monday (weekday 0), three events in all.
  if (const auto it = HOLIDAY_EVENTS.find(mmdd); it != HOLIDAY_EVENTS.end()) {
    events.push_back(&it->second);
  }
  for (const WorkEvent& w : WORK_EVENTS) {
    if (fits(w.rule, date, mmdd)) events.push_back(&w.event);
  }
  return events;
}

EventList get_today_events(const Clock& clock) { return get_events_on(clock.today()); }

std::string get_event_greeting(const EventList& events, Random& rng) {
  if (events.empty()) return {};
  return std::string(rng.pick(events)->pet_greeting);
}

std::string get_event_greeting(const Clock& clock, Random& rng) {
  return get_event_greeting(get_today_events(clock), rng);
}

std::string get_event_template(const EventList& events, Random& rng) {
  if (events.empty()) return {};
  // The event is drawn before its texts are looked at, so one without texts gives an empty string
  // even when other events of the day have some.
  const CalendarEvent& event = *rng.pick(events);
  if (event.templates.empty()) return {};
  return std::string(rng.pick(event.templates));
}

std::string get_event_template(const Clock& clock, Random& rng) {
  return get_event_template(get_today_events(clock), rng);
}

}  // namespace vexling
