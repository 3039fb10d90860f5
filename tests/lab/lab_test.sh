#!/usr/bin/env bash
# Feeds vexling-lab a few complaints (and two bad lines) and compares what it prints.
set -u
lab=$1
fail=0
check() {  # name, expected, actual
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n--- expected\n%s\n--- actual\n%s\n' "$1" "$2" "$3"
    fail=1
  fi
}

input='{"text":"老板画饼，加班到十点，累死了","id":1}
{"text":"我想死"}
not json
{"text": 5}
{"text":"开心"}
{"text":"非常生气"}
{"text":"   "}'
expected='{"grudge":27.5,"level":30,"keywords":["画饼","加班","累死了"],"crisis":false,"comfort_pool":"keyword:加班"}
{"grudge":26.25,"level":30,"keywords":["想死"],"crisis":true,"comfort_pool":"crisis"}
{"grudge":13.125,"level":10,"keywords":["烦"],"crisis":false,"comfort_pool":"keyword:烦"}
{"grudge":21.5625,"level":20,"keywords":["生气"],"crisis":false,"comfort_pool":"keyword:气"}
{"grudge":21.5625,"level":20,"keywords":[],"crisis":false,"comfort_pool":"empathy"}'
out=$(printf '%s\n' "$input" | "$lab" score 2>/tmp/lab_err.$$)
status=$?
check "score output" "$expected" "$out"
check "exit status" 1 "$status"
check "errors" 'line 3: not a JSON object with a string "text"
line 4: not a JSON object with a string "text"' "$(cat /tmp/lab_err.$$)"
rm -f /tmp/lab_err.$$

check "events 2024-12-25" $'1225\nyear_end_review' "$("$lab" events 2024-12-25)"
check "events 2024-04-05" $'996_day\nsalary_day\nfriday' "$("$lab" events 2024-04-05)"
check "events 2024-01-01" $'0101\nmonday' "$("$lab" events 2024-01-01)"
check "events 2024-06-08" "" "$("$lab" events 2024-06-08)"
"$lab" events 2024-02-30 >/dev/null 2>&1
check "bad date status" 2 "$?"

[ $fail -eq 0 ] && echo "lab tool: all checks passed"
exit $fail
