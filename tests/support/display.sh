# shellcheck shell=bash disable=SC2034 # xvfb_pid and display are for the caller
# Sourced by the scripts that check a built program from outside; they define fail().

# poll <seconds> <command...>: runs the command every 0.1 s until it succeeds.
poll() {
  local tries=$(($1 * 10))
  shift
  for ((i = 0; i < tries; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# start_xvfb <folder>: a private Xvfb that picks a free display number, kept in the folder.
# Sets xvfb_pid (the caller ends it) and display (":N").
start_xvfb() {
  exec 3>"$1/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 2>"$1/xvfb.err" &
  xvfb_pid=$!
  exec 3>&-
  poll 10 test -s "$1/display" || fail "Xvfb did not start: $(cat "$1/xvfb.err")"
  display=:$(cat "$1/display")
}

# pet_window: the id of the pet's window on $display, or nothing.
pet_window() {
  DISPLAY="$display" xwininfo -root -children 2>/dev/null | awk '/"打工人Vexling"/{print $1; exit}'
}
has_pet_window() { [ -n "$(pet_window)" ]; }

# calm_pet_drawn <window> <X class of the program> <folder>: whether the pet window shows the
# calm picture. The program's other windows (the first-start questionnaire, a greeting
# bubble) may open over the pet: they are taken off the screen, so the pet shows again. The
# canvas is counted by kind of colour into <folder>/counts: the calm picture has green shades
# and dark brown face lines, which the flat disc drawn without a picture never has.
calm_pet_drawn() {
  local window=$1 class="(\"$2\" \"$2\")" folder=$3 x y green ink
  read -r x y < <(DISPLAY="$display" xwininfo -id "$window" |
    awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
  DISPLAY="$display" xwininfo -root -children | awk -v pet="$window" -v class="$class" \
    '$1 ~ /^0x/ && $1 != pet && index($0, class) {print $1}' |
    while read -r other; do DISPLAY="$display" xdotool windowunmap "$other" 2>/dev/null || true; done
  DISPLAY="$display" import -window root -crop "160x160+$x+$y" "$folder/pet.png" 2>/dev/null ||
    return 1
  convert "$folder/pet.png" -format %c histogram:info:- |
    sed -E 's/^ *([0-9]+): \(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3 \4/' |
    awk '{ if ($3 > $2 + 50 && $3 > $4 + 50) green += $1;
           if ($2 > 20 && $2 < 100 && $3 < 80 && $4 < 80 && $2 > $3 + 5) ink += $1 }
         END { print green + 0, ink + 0 }' >"$folder/counts"
  read -r green ink <"$folder/counts"
  [ "$green" -ge 1000 ] && [ "$ink" -ge 20 ]
}
