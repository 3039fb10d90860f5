#include "lab_score.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bubble_answer.h"
#include "core/comfort_rules.h"
#include "core/crisis_detector.h"
#include "core/emotion_analyzer.h"
#include "util/random.h"
#include "util/utf8.h"

namespace vexling::lab {
namespace {

using nlohmann::json;

// Finds the top-level "text" of one line without building the document: the line is a
// result only when it parses as a whole, is an object, and its last "text" member (as a
// parsed document would keep it) is a string.
class TextField final : public nlohmann::json_sax<json> {
 public:
  bool found() const { return _is_object && _has_string; }
  const std::string& text() const { return _text; }

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool string(string_t& s) override {
    if (at_text()) {
      _text.swap(s);
      _has_string = true;
      _at_key = false;
      return true;
    }
    return value();
  }
  bool start_object(std::size_t) override {
    if (_depth == 0) _is_object = true;
    value();
    ++_depth;
    return true;
  }
  bool key(string_t& k) override {
    _at_key = _depth == 1 && k == "text";
    return true;
  }
  bool end_object() override {
    --_depth;
    return true;
  }
  bool start_array(std::size_t) override {
    value();
    ++_depth;
    return true;
  }
  bool end_array() override {
    --_depth;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    _is_object = false;
    return false;
  }

 private:
  bool at_text() const { return _depth == 1 && _at_key; }
  // A value that is not a string: it replaces an earlier string "text" when it is "text".
  bool value() {
    if (at_text()) {
      _has_string = false;
      _at_key = false;
    }
    return true;
  }

  std::string _text;
  int _depth = 0;
  bool _is_object = false;
  bool _at_key = false;
  bool _has_string = false;
};

// JSON text written straight into the output buffer.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : _out(out) {}

  void raw(std::string_view text) { _out.append(text); }

  // As nlohmann's dump: the shortest text that reads back as the same number, ".0" added to
  // a whole number.
  void number(double value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view text(buffer, ec == std::errc() ? end - buffer : 0);
    _out.append(text);
    if (text.find_first_of(".e") == std::string_view::npos) _out.append(".0");
  }

  void number(int value) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    _out.append(buffer, end);
  }

  // UTF-8 as it is; quote, backslash and control characters escaped.
  void string(std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    _out.push_back('"');
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      _out.append(text.substr(plain, i - plain));
      plain = i + 1;
      switch (c) {
        case '"':
          _out.append("\\\"");
          break;
        case '\\':
          _out.append("\\\\");
          break;
        case '\b':
          _out.append("\\b");
          break;
        case '\f':
          _out.append("\\f");
          break;
        case '\n':
          _out.append("\\n");
          break;
        case '\r':
          _out.append("\\r");
          break;
        case '\t':
          _out.append("\\t");
          break;
        default:
          _out.append("\\u00");
          _out.push_back(HEX[c >> 4]);
          _out.push_back(HEX[c & 0xF]);
      }
    }
    _out.append(text.substr(plain));
    _out.push_back('"');
  }

 private:
  std::string& _out;
};

// The usual line, {"text":"..."} with nothing to unescape, read without the parser; any
// other line goes through it. False when the line has another shape.
bool plain_text_line(std::string_view line, std::string& text) {
  constexpr std::string_view HEAD = "{\"text\":\"";
  constexpr std::string_view TAIL = "\"}";
  if (line.size() < HEAD.size() + TAIL.size() || !line.starts_with(HEAD) || !line.ends_with(TAIL)) {
    return false;
  }
  const std::string_view body = line.substr(HEAD.size(), line.size() - HEAD.size() - TAIL.size());
  const bool plain = std::ranges::none_of(
      body, [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
  // The parser rejects a string that is not UTF-8; so does this path.
  if (!plain || !utf8::is_valid(body)) return false;
  text.assign(body);
  return true;
}

constexpr std::size_t BLOCK = 1 << 16;

void flush(std::string& buffer, std::FILE* out) {
  std::fwrite(buffer.data(), 1, buffer.size(), out);
  buffer.clear();
}

}  // namespace

int score(std::FILE* in, std::FILE* out, std::FILE* err, std::uint64_t seed) {
  EmotionAnalyzer analyzer;
  SeededRandom rng(seed);
  std::string output;
  output.reserve(2 * BLOCK);
  JsonWriter json_out(output);
  int status = 0;
  long number = 0;
  // Reused from line to line, so that their storage is allocated once.
  std::string text;
  std::vector<std::string> keywords;

  const auto score_line = [&](std::string_view line) {
    ++number;
    if (!plain_text_line(line, text)) {
      TextField field;
      json::sax_parse(line.begin(), line.end(), &field);
      if (!field.found()) {
        std::fprintf(err, "line %ld: not a JSON object with a string \"text\"\n", number);
        status = 1;
        return;
      }
      text = field.text();
    }
    const double before = analyzer.grudge();
    const double after = analyzer.analyze(text, keywords);
    const bool crisis = detect_crisis(text);
    const auto answer =
        choose_answer(rng, crisis, /*first_of_day=*/false, after - before, keywords);

    json_out.raw("{\"grudge\":");
    json_out.number(after);
    json_out.raw(",\"level\":");
    json_out.number(analyzer.get_level());
    json_out.raw(",\"keywords\":[");
    for (std::size_t i = 0; i < keywords.size(); ++i) {
      if (i > 0) json_out.raw(",");
      json_out.string(keywords[i]);
    }
    json_out.raw(crisis ? "],\"crisis\":true,\"comfort_pool\":"
                        : "],\"crisis\":false,\"comfort_pool\":");
    json_out.string(comfort_pool(after - before, keywords, crisis).name);
    json_out.raw(",\"answer\":");
    if (answer) {
      json_out.string(answer->text);
    } else {
      json_out.raw("null");
    }
    json_out.raw("}\n");
    if (output.size() >= BLOCK) flush(output, out);
  };

  // Lines are cut from block reads; a line may span blocks and the last may lack its break.
  std::vector<char> block(BLOCK);
  std::string carry;
  std::size_t got = 0;
  while ((got = std::fread(block.data(), 1, block.size(), in)) > 0) {
    std::string_view rest(block.data(), got);
    for (std::size_t cut; (cut = rest.find('\n')) != std::string_view::npos;
         rest.remove_prefix(cut + 1)) {
      if (carry.empty()) {
        score_line(rest.substr(0, cut));
      } else {
        carry.append(rest.substr(0, cut));
        score_line(carry);
        carry.clear();
      }
    }
    carry.append(rest);
  }
  if (!carry.empty()) score_line(carry);
  flush(output, out);
  std::fflush(out);
  return status;
}

}  // namespace vexling::lab
