#!/bin/sh
# Records a scripted window session as a replay, then replays it headless and in the window
# with every digest matching; a replay with one input changed names the first frame and member
# that differ; --until stops a replay at a frame; `seeker play --record` writes a replay too.
# Usage: replay_test.sh SEEKER SOURCE_DIR (the window runs on the offscreen driver).
set -eu
seeker=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "replay_test: $*" >&2; exit 1; }

"$seeker" run --window --data "$src" "$src/tests/replay/session.scenario" > record.out 2>&1 ||
  { cat record.out; fail "the recorded session did not pass"; }
[ -s session.replay.scenario ] || fail "no replay written"
size=$(wc -c < session.replay.scenario)
echo "replay_test: the session's replay is $size bytes"

"$seeker" run --data "$src" session.replay.scenario > headless.out 2>&1 ||
  { tail -5 headless.out; fail "the headless replay differs"; }
grep -q '"expect":"digest"' headless.out || fail "the headless replay checked no digest"
"$seeker" run --window --data "$src" session.replay.scenario > window.out 2>&1 ||
  { tail -5 window.out; fail "the window replay differs"; }

# The potion is not bought: the first member to differ is the wallet's, at the first digest after.
grep -v '^click Canvas/Shop/Dialog/Yes$' session.replay.scenario > no_purchase.scenario
if "$seeker" run --data "$src" no_purchase.scenario > no_purchase.out 2>&1; then
  fail "a replay without the purchase passed"
fi
grep -q 'the replay differs from the recording: frame [0-9]*: Economy:RewardedVideoController.currency differs' \
  no_purchase.out || { tail -3 no_purchase.out; fail "the changed click is not named"; }

# The first walking input turns the other way: the player is the first to differ.
awk 'BEGIN { done = 0 } /^input / && !done { print "input -0.8 0.6 -12 0"; done = 1; next } { print }' \
  session.replay.scenario > turned.scenario
if "$seeker" run --data "$src" turned.scenario > turned.out 2>&1; then fail "a replay with a changed input passed"; fi
grep -q 'the replay differs from the recording: frame [0-9]*: Player.transform differs' turned.out ||
  { tail -3 turned.out; fail "the changed input is not named"; }

"$seeker" run --until 100 --data "$src" session.replay.scenario > until.out 2>&1 || fail "--until failed"
grep -q '"stopped":"at frame 100, as asked"' until.out || fail "--until did not stop at frame 100"

# A player's session: the window writes its replay when it closes.
"$seeker" play --data "$src" --prefs "$work/prefs.sqlite3" --record played.scenario --frames 90 > play.out 2>&1 ||
  { cat play.out; fail "play --record failed"; }
grep -q "wrote the replay to played.scenario" play.out || fail "play did not say where the replay is"
"$seeker" run --data "$src" played.scenario > played.out 2>&1 || { tail -3 played.out; fail "the played session does not replay"; }
echo "replay_test: passed"
