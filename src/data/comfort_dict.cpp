/*
 * Holds the fixed reply texts and trigger words as compile-time tables, plus one lookup that turns
 * a category name into its list of lines. The four line arrays are private here and reach callers
 * as spans, through COMFORT_LINES or comfort_lines(). The other tables are exported directly.
 * Nothing is built or changed at run time, so there is no initialisation order to respect, and the
 * static_asserts stop the build when a table's size or content breaks the checks.
 */
#include "data/comfort_dict.h"

#include <algorithm>
#include <iterator>

#include "data/table_check.h"

namespace vexling {

namespace {

// clang-format off
constexpr std::string_view EMPATHY_LINES[] = {
    "我懂你，真的太累了", "辛苦了，你已经很努力了", "抱抱，今天真的不容易", "我知道你撑得很辛苦",
    "累了就歇歇吧，没关系的", "你已经做得够好了", "别给自己太大压力", "慢慢来，不急的",
    "我陪着你呢，你不是一个人", "今天糟透了，但明天会不一样的", "允许自己不开心，没关系的",
    "你的感受都是真实的", "不用假装坚强，累了就说", "我理解，真的很难受", "撑不住就先歇一歇",
    "你已经很了不起了", "别硬撑了，放松一下吧", "有些事不是你的错", "你已经尽力了，别自责",
    "辛苦了，深呼吸一下"
};
// The size is deduced from the initialiser, so an eleventh line compiles here but fails the
// static_assert below until its count is raised from 10 to 11.
constexpr std::string_view FRUSTRATION_LINES[] = {
    "这破班不上也罢！", "凭什么让你受这气！", "太不合理了，替你生气！", "这锅不该你背！",
    "他们太过分了！", "你值得更好的待遇", "别让烂人烂事消耗你", "这种环境配不上你",
    "你的付出他们看不到是他们的损失", "别跟烂事纠缠，不值得"
};
constexpr std::string_view OVERWORK_LINES[] = {
    "别卷了，命要紧！", "工作做不完的，先照顾自己", "该摸鱼就摸鱼！", "加班不值得，早点休息",
    "你的健康比KPI重要", "又加班？老板给你加钱了吗", "别拿命换钱啊！", "到点就下班，天塌不下来",
    "休息不是偷懒，是充电", "工作永远做不完，先歇歇"
};
constexpr std::string_view ENCOURAGE_LINES[] = {
    "你比你想象的更强大", "低谷只是暂时的", "熬过去就好了，我信你", "每一步都算数",
    "你走过的路不会白费", "天黑到极致就是黎明", "再坚持一下下就好", "你一定能挺过去的",
    "风雨之后一定有彩虹", "你值得被温柔以待"
};
// clang-format on

static_assert(std::size(EMPATHY_LINES) == 20 && std::size(FRUSTRATION_LINES) == 10 &&
              std::size(OVERWORK_LINES) == 10 && std::size(ENCOURAGE_LINES) == 10);

}  // namespace

// Each span points into an array with static storage, so it stays valid for the whole run. The
// header's extern declaration gives this constexpr table external linkage; without it the table
// would be local to this file.
constexpr std::array<ComfortCategory, 4> COMFORT_LINES = {{
    {"empathy", EMPATHY_LINES},
    {"frustration", FRUSTRATION_LINES},
    {"overwork", OVERWORK_LINES},
    {"encourage", ENCOURAGE_LINES},
}};

// clang-format off
constexpr std::array<std::string_view, 3> FIRST_COMPLAINT_GREETINGS = {
    "今天第一次吐槽，说说看，怎么了？", "新的一天，有什么烦心事？我在听",
    "来吧，今天的第一句吐槽，我接着"
};
constexpr std::array<std::string_view, 10> CRISIS_LINES = {
    "你很重要，请别放弃！", "我在这里，你不是一个人！", "请再给自己一次机会！",
    "这个世界还需要你！", "你的存在就有意义！", "有什么想说的，我听着呢",
    "再等等，好吗？事情会变好的", "你值得被爱，请别离开！", "拨打24小时热线：400-161-9995",
    "求助热线：010-82951332"
};
// Short entries reach further than whole words when searched for in joined text: "卷" is also found
// inside "内卷".
constexpr std::array<std::string_view, 14> OVERWORK_WORDS = {
    "007", "996", "卷", "加班", "卷死", "搬砖", "牛马", "社畜", "累死", "过劳", "加班了",
    "卷不动", "打工人", "累死了"
};
constexpr std::array<std::string_view, 15> FRUSTRATION_WORDS = {
    "PUA", "坑", "烂", "破", "傻逼", "剥削", "压榨", "双标", "垃圾", "欺负", "甩锅", "画饼",
    "被骂", "黑心", "不公平"
};
constexpr std::array<KeywordResponse, 15> KEYWORD_RESPONSES = {{
    {"加班", {"又加班？今天辛苦了，记得给自己倒杯水", "加班真的太折磨人了，你今天已经很拼了", "加班到这么晚，身体要紧啊！"}},
    {"累", {"累就对了，说明你在认真生活，但也别忘了休息", "这么累，今晚对自己好一点吧", "累了就早点休息，明天又是新的一天"}},
    {"烦", {"烦的时候说出来就好，我听着呢", "谁还没个烦的时候呢，允许自己烦一会儿", "深呼吸，烦心事总会过去的"}},
    {"气", {"消消气，别拿别人的错误惩罚自己", "气大伤身，不值得！", "我替你出气！太气人了！"}},
    {"失眠", {"失眠的夜晚最难熬了，我陪着你", "睡不着别硬躺，起来喝杯温水吧", "失眠真的很痛苦，希望今晚你能好眠"}},
    {"压力", {"压力太大了就放一放，天塌不下来", "扛不住就先卸下来，没人能一直撑着", "压力是暂时的，你的健康是永久的"}},
    {"领导", {"什么破领导！你受委屈了", "领导不懂你的付出，那是他们的损失", "别把领导的奇葩当回事，你做好自己就行"}},
    {"老板", {"老板又作妖了？辛苦你了", "这种老板不值得你卖命", "老板不体谅，你自己要心疼自己啊"}},
    {"同事", {"同事之间最怕这种了，我懂你", "别跟奇葩同事一般见识", "职场社交真的好累，你已经处理得很好了"}},
    {"结节", {"身体在给你发信号了，一定要重视啊", "结节跟情绪关系很大，先照顾好自己的心情", "身体最重要，别再硬撑了"}},
    {"工资", {"工资的事最扎心了，你值得更好的", "钱虽然重要，但别让它毁了你的好心情", "工资不到位，怨气翻倍！理解你！"}},
    {"房贷", {"房贷压力真的太大了，你已经很努力了", "房奴的日子不好过，但总会越来越好的", "别让房贷压垮了你的快乐"}},
    {"裁员", {"裁员这种事太让人焦虑了，你不是一个人", "不管发生什么，你的能力是带不走的", "先别想太多，保重自己最重要"}},
    {"PUA", {"被PUA不是你的错，别怀疑自己", "你的价值不需要别人来定义", "识别PUA是第一步，你已经很清醒了"}},
    {"内卷", {"别卷了，卷不动就躺一会儿", "内卷的时代，保命要紧", "别人卷别人的，你按自己的节奏来"}},
}};
// clang-format on

static_assert(all_filled(FIRST_COMPLAINT_GREETINGS) && all_filled(CRISIS_LINES) &&
              all_filled(OVERWORK_WORDS) && all_filled(FRUSTRATION_WORDS) &&
              std::ranges::all_of(KEYWORD_RESPONSES, [](const KeywordResponse& entry) {
                // A std::array with fewer rows than its declared size still compiles and leaves
                // the rest empty; the key test catches such a row.
                return !entry.key.empty() && all_filled(entry.lines);
              }));

TextList comfort_lines(std::string_view category) {
  for (const ComfortCategory& entry : COMFORT_LINES) {
    // The match is exact and case-sensitive: "overwork" yields its ten lines, "Overwork" none.
    if (entry.name == category) return entry.lines;
  }
  // The empty span has no element to index, so check for it before picking a line.
  return {};
}

}  // namespace vexling
