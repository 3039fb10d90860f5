#!/usr/bin/env bash
# vexling-lab history: a data folder's mood history as CSV, the folder left as it was.
set -u
lab=$1
. "$(dirname "$0")/check.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
data=$dir/data
mkdir "$data"
today=$(date +%F)

# A database as the program leaves it (write-ahead log mode, closed), with two summarised
# days, and a journal holding today's complaints and a reset.
python3 - "$data/vexling.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("PRAGMA journal_mode=WAL")
db.execute("CREATE TABLE user (user_id TEXT PRIMARY KEY, register_time TEXT NOT NULL)")
db.execute("""CREATE TABLE daily_mood (id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id TEXT NOT NULL, date TEXT NOT NULL, summary TEXT DEFAULT '',
  avg_grudge REAL DEFAULT 0.0, max_grudge REAL DEFAULT 0.0,
  complaint_count INTEGER DEFAULT 0, created_at TEXT DEFAULT '', keywords TEXT DEFAULT '',
  UNIQUE(user_id, date))""")
db.execute("INSERT INTO user VALUES ('me', '2024-01-01T08:00:00')")
rows = [("me", "2024-05-02", '说"好",\n行', 12.25, 70.0, 3, "加班,开会"),
        ("me", "2024-05-01", "还算平静的一天", 10.0, 10.0, 1, ""),
        ("other", "2024-05-03", "not mine", 50.0, 50.0, 1, "")]
db.executemany("INSERT INTO daily_mood (user_id, date, summary, avg_grudge, max_grudge, "
               "complaint_count, keywords) VALUES (?, ?, ?, ?, ?, ?, ?)", rows)
db.commit()
db.close()
PY
printf '[\n  {"timestamp": "%sT09:00:00", "date": "%s", "text": "x", "grudge": 45.0, "level": 40, "keywords": ["烦"]},\n  {"timestamp": "%sT10:00:00", "date": "%s", "type": "reset"}\n]' \
  "$today" "$today" "$today" "$today" > "$data/mood_history.json"
touch -d '2024-05-03 12:00:00' "$data/vexling.db" "$data/mood_history.json"
state() { (cd "$data" && ls -A && sha256sum -- * && stat -c '%n %y' -- *); }
before=$(state)

"$lab" history "$data" > "$dir/out.csv" 2> "$dir/err"
check "exit status" 0 "$?"
check "stderr" "" "$(cat "$dir/err")"
printf '\xef\xbb\xbfdate,complaint_count,avg_grudge,max_grudge,level,keywords,summary\r\n2024-05-01,1,10.0,10.0,10,,还算平静的一天\r\n2024-05-02,3,12.2,70.0,70,加班、开会,"说""好"",\n行"\r\n%s,1,45.0,45.0,40,烦,\r\n' \
  "$today" > "$dir/expected.csv"
if ! cmp -s "$dir/expected.csv" "$dir/out.csv"; then
  echo "FAIL csv bytes"; diff <(od -c "$dir/expected.csv") <(od -c "$dir/out.csv"); fail=1
fi
check "folder unchanged (names, bytes, times)" "$before" "$(state)"

# A folder without a database: an error, nothing on stdout, and still no database.
mkdir "$dir/empty"
out=$("$lab" history "$dir/empty" 2> "$dir/err")
check "no database: status" 1 "$?"
check "no database: stdout" "" "$out"
check "no database: stderr" "no database in $dir/empty" "$(cat "$dir/err")"
check "no database: folder" "" "$(ls -A "$dir/empty")"

[ $fail -eq 0 ] && echo "lab history: all checks passed"
exit $fail
