#!/usr/bin/env bash
# Feeds vexling-lab a few complaints (and two bad lines) and compares what it prints.
set -u
lab=$1
. "$(dirname "$0")/check.sh"

input='{"text":"老板画饼，加班到十点，累死了","id":1}
{"text":"我想死"}
not json
{"text": 5}
{"text":"开心"}
{"text":"非常生气"}
{"text":"   "}'
expected='{"grudge":27.5,"level":30,"keywords":["画饼","加班","累死了"],"crisis":false,"comfort_pool":"keyword:加班","answer":"又加班？今天辛苦了，记得给自己倒杯水"}
{"grudge":26.25,"level":30,"keywords":["想死"],"crisis":true,"comfort_pool":"crisis","answer":"我在这里，你不是一个人！\n心理援助热线：12356"}
{"grudge":13.125,"level":10,"keywords":["烦"],"crisis":false,"comfort_pool":"keyword:烦","answer":null}
{"grudge":21.5625,"level":20,"keywords":["生气"],"crisis":false,"comfort_pool":"keyword:气","answer":"气大伤身，不值得！"}
{"grudge":21.5625,"level":20,"keywords":[],"crisis":false,"comfort_pool":"empathy","answer":null}'
out=$(printf '%s\n' "$input" | "$lab" score 2>/tmp/lab_err.$$)
status=$?
check "score output" "$expected" "$out"
check "exit status" 1 "$status"
check "errors" 'line 3: not a JSON object with a string "text"
line 4: not a JSON object with a string "text"' "$(cat /tmp/lab_err.$$)"
rm -f /tmp/lab_err.$$

# The answers are drawn from --seed (default 1): the same seed gives the same run.
seeded=$(printf '%s\n' "$input" | "$lab" score --seed 1 2>/dev/null)
check "--seed 1 is the default" "$expected" "$seeded"
crisis_in=$(for i in 1 2 3 4 5 6 7 8; do echo '{"text":"我想死"}'; done)
seed7=$(printf '%s\n' "$crisis_in" | "$lab" score --seed 7)
check "--seed 7 twice" "$seed7" "$(printf '%s\n' "$crisis_in" | "$lab" score --seed 7)"
[ "$seed7" != "$(printf '%s\n' "$crisis_in" | "$lab" score --seed 8)" ] ||
  check "--seed 8 differs from --seed 7" "different" "same"
check "every crisis answer holds 12356" 8 "$(printf '%s\n' "$seed7" | grep -c '12356')"
for bad in "--seed" "--seed x" "--seed -1" "--seed 1 2" "--sed 1"; do
  # shellcheck disable=SC2086
  "$lab" score $bad </dev/null >/dev/null 2>&1
  check "score $bad status" 2 "$?"
done

# Lines a parsed document would reject or read differently; the last line has no break.
tricky=$(printf '%s\n%s\n%s\n%s\n%s\n%s\n%s' '{"text":"开心","text":5}' '{"text":5,"text":"开心"}' \
  '{"a":{"text":"x"}}' '{"text":"x"} y' '["text","x"]' '' '{"text":"\u5f00\u5fc3 \"\\\t"}')
out=$(printf '%s' "$tricky" | "$lab" score 2>/tmp/lab_err.$$)
check "tricky lines" '{"grudge":0.0,"level":0,"keywords":["烦"],"crisis":false,"comfort_pool":"keyword:烦","answer":null}
{"grudge":0.0,"level":0,"keywords":["烦"],"crisis":false,"comfort_pool":"keyword:烦","answer":null}' "$out"
check "tricky errors" 'line 1: not a JSON object with a string "text"
line 3: not a JSON object with a string "text"
line 4: not a JSON object with a string "text"
line 5: not a JSON object with a string "text"
line 6: not a JSON object with a string "text"' "$(cat /tmp/lab_err.$$)"
rm -f /tmp/lab_err.$$

check "events 2024-12-25" $'1225\nyear_end_review' "$("$lab" events 2024-12-25)"
check "events 2024-04-05" $'996_day\nsalary_day\nfriday' "$("$lab" events 2024-04-05)"
check "events 2024-01-01" $'0101\nmonday' "$("$lab" events 2024-01-01)"
check "events 2024-06-08" "" "$("$lab" events 2024-06-08)"
"$lab" events 2024-02-30 >/dev/null 2>&1
check "bad date status" 2 "$?"

[ $fail -eq 0 ] && echo "lab tool: all checks passed"
exit $fail
