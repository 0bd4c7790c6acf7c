#!/usr/bin/env bash
# `./run demo` in a tmux pane with the keys a person would press: Enter on the announcement, Enter
# on the download prompt, Escape to close the gameplay's greeting and leave. Each step must show in the pane
# (captured with capture-pane; the captures stay in the scratch folder), and the demo must end
# with the launcher's success.
#   demo_under_tmux.sh <source folder> <build folder> <scratch folder>
set -euo pipefail
root=$1
bin=$2
scratch=$3
socket="gc-demo-$$"
rm -rf "$scratch"
mkdir -p "$scratch"
# The content names its server's address, so the port is chosen before the content is built.
port=$((20000 + RANDOM % 20000))

tmux_() { tmux -L "$socket" "$@"; }
cleanup() { tmux_ kill-server 2>/dev/null || true; }
trap cleanup EXIT

tmux_ new-session -d -s demo -x 120 -y 40 \
  "cd '$root' && GC_DEMO_BIN='$bin' GC_DEMO_OUT='$scratch/out' GC_DEMO_PORT=$port ./run demo; echo \"demo exit \$?\"; sleep 600"

step=0
# Waits until the pane shows `text` (at most `seconds`), keeping each capture.
wait_for() {
  local text=$1 seconds=$2
  step=$((step + 1))
  for _ in $(seq $((seconds * 10))); do
    tmux_ capture-pane -p -t demo > "$scratch/pane_$step.txt"
    if grep -qF -- "$text" "$scratch/pane_$step.txt"; then
      return 0
    fi
    sleep 0.1
  done
  echo "demo under tmux: \"$text\" did not show within ${seconds}s; the pane shows:" >&2
  cat "$scratch/pane_$step.txt" >&2
  return 1
}

# The demo prints the server's version record (with the announcement) before the launcher starts:
# the patch screen's title says the launcher has taken the terminal over.
wait_for "Demo Game" 180
wait_for "Patch 1.0.2 brings the new map tiles." 60
tmux_ send-keys -t demo Enter
wait_for "of new content?" 60
tmux_ send-keys -t demo Enter
wait_for "Welcome to patch 1.0.2! It is " 120
tmux_ send-keys -t demo Escape
wait_for "demo exit 0" 60
echo "demo under tmux: announcement, download prompt and greeting shown; the demo ended with success"
